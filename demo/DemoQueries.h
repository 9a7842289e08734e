#pragma once

class TOrvoQuery;

// The definitions behind the demo's Query Type list, over the sample alias
// DBDEMOS: all orders with their customers; the orders of customers in the
// US; and those of them with an item total of at least 5000.
void BuildOrderList(TOrvoQuery& query);
void BuildOrderUS(TOrvoQuery& query);
void BuildOrderUS5000(TOrvoQuery& query);
