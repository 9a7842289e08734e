SELECT DISTINCT
	CUSTOMER.'CustNo' AS CustNo,
	ORDERS.'OrderNo' AS OrderNo,
	CUSTOMER.'Company' AS Company,
	SUM (ORDERS.'ItemsTotal') AS Total
FROM
	':DBDEMOS:CUSTOMER' CUSTOMER,
	'/data/tables/ORDERS.db' ORDERS
WHERE
	(CUSTOMER.'CustNo' = ORDERS.'CustNo') AND (Total > 5000) OR Company LIKE 'A%'
GROUP BY
	CustNo
ORDER BY
	CustNo ASC
