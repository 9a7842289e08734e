#pragma once

#include <QString>

class QTextStream;
class TOrvoQuery;

// The definition as readable text, one line per record with every text and
// code: what "oqtool dump" prints, and a way to compare two definitions by
// what they mean rather than by the meaningless bytes in their records.
QString DescribeDefinition(const TOrvoQuery& query);
// The same text written to Out as it is made, for definitions too large to
// hold twice.
void DescribeDefinition(const TOrvoQuery& query, QTextStream& out);
