// DuckDB's side of bench/compare-duckdb: the demonstration query over the
// same rows as CSV files, with DuckDB's node package.
//   node compare.mjs copy FOLDER THREADS   every row to /dev/null as CSV
//   node compare.mjs runs FOLDER THREADS   first row, all rows, and all rows
//                                          again over tables loaded first
// Prints "name value" lines: milliseconds, and peak memory growth in MB.
import { DuckDBInstance } from '@duckdb/node-api';

const [mode, folder, threads] = process.argv.slice(2);
const csv = (table) => `read_csv('${folder}/${table}.csv', header = true)`;
const query = (customer, orders) => `SELECT DISTINCT
    CUSTOMER.CustNo AS CustNo, ORDERS.OrderNo AS OrderNo,
    CUSTOMER.Company AS Company, ORDERS.ItemsTotal AS ItemsTotal
  FROM ${customer} CUSTOMER, ${orders} ORDERS
  WHERE CUSTOMER.CustNo = ORDERS.CustNo
  ORDER BY CustNo ASC, OrderNo ASC`;

const instance = await DuckDBInstance.create(':memory:', { threads: String(threads) });
const connection = await instance.connect();
await connection.run('SELECT 1');
const baseline = process.memoryUsage().rss;
const now = () => Number(process.hrtime.bigint()) / 1e6;

// Reads a result to its end, chunk by chunk, as a client that only walks
// the rows would; returns [first chunk ms, all rows ms] from Start.
async function readAll(sql, start) {
  const result = await connection.stream(sql);
  let first = null;
  let rows = 0;
  for (let chunk = await result.fetchChunk(); chunk && chunk.rowCount > 0; chunk = await result.fetchChunk()) {
    if (first === null) first = now() - start;
    rows += chunk.rowCount;
  }
  return [first, now() - start, rows];
}

if (mode === 'copy') {
  const start = now();
  await connection.run(`COPY (${query(csv('CUSTOMER'), csv('ORDERS'))}) TO '/dev/null' (FORMAT csv, HEADER)`);
  console.log(`copy_ms ${(now() - start).toFixed(0)}`);
  // Node's own maxRSS is in KiB.
  console.log(`peak_growth_mb ${((process.resourceUsage().maxRSS * 1024 - baseline) / 1e6).toFixed(1)}`);
} else if (mode === 'runs') {
  let start = now();
  const [first, all, rows] = await readAll(query(csv('CUSTOMER'), csv('ORDERS')), start);
  console.log(`first_row_ms ${first.toFixed(0)}`);
  console.log(`all_rows_ms ${all.toFixed(0)}`);
  console.log(`rows ${rows}`);
  await connection.run(`CREATE TABLE customer AS SELECT * FROM ${csv('CUSTOMER')}`);
  await connection.run(`CREATE TABLE orders AS SELECT * FROM ${csv('ORDERS')}`);
  await readAll(query('customer', 'orders'), now());
  start = now();
  const [, loaded] = await readAll(query('customer', 'orders'), start);
  console.log(`loaded_all_rows_ms ${loaded.toFixed(0)}`);
} else {
  console.error('usage: node compare.mjs copy|runs FOLDER THREADS');
  process.exit(2);
}
