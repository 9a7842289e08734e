#pragma once

#include <QString>

class TComponent;

// The stored properties of a component as readable text, the form in which a
// program keeps a configured component (the demo keeps its query this way):
//
//   TOrvoQuery OrvoQuery
//     SQL = [
//       "SELECT DISTINCT"
//       "\tCUSTOMER.'CustNo' AS CustNo,"
//     ]
//     Active = true
//     OQTables.Data = <
//       66010000020000000744424445...
//     >
//
// The first line names the class and the component. Each property is
// "Name = value": true or false, a decimal integer, a text in double quotes
// (with \\ \" \t \n \r and \xHH escapes), a list of texts in [ ], or binary
// data in < > as hex digits. Blank lines and lines starting with # are
// ignored.

namespace orvoquery {

// Writes the properties Component declares to have data, in the order it
// declares them. With HasAncestor, the component is written as inheriting
// from another stored form.
QString WriteComponentText(TComponent& component, bool hasAncestor = false);

// Restores Component from Text. Raises Exception naming the line for text it
// cannot read, a class other than the component's, or a property the
// component does not have; nothing is applied then. Properties are applied in
// the order the component declares them, then the component's Loaded runs.
void ReadComponentText(const QString& text, TComponent& component);

} // namespace orvoquery
