// Shows a link diagram of four sample tables with a few links.
//   diagram_sample               the diagram in a window
//   diagram_sample --grab DIR    pictures of the diagram (plain, with a line
//                                selected, scrolled) and of the options
//                                dialog, written to DIR

#include "OQLinkCtrl.h"
#include "OQLinkOp.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace {

// The alias is passed as both middle arguments, the same call the tests' AddTable makes, where the
// window's caption then reads as the alias.
void AddTable(TOQLinkCtrl& diagram, const QString& alias, const QStringList& fields)
{
    diagram.AddTableWindow("DBDEMOS", alias, alias, &fields);
}

// Only the two ends and the join kind are set here; the line's windows and path stay empty until
// RefreshLinks runs.
void AddLink(TOQLinkCtrl& diagram, uint8_t kind, const QString& fromAlias, const QString& fromField,
             const QString& toAlias, const QString& toField)
{
    TOQLinkLine line;
    line.JoinKind = kind;
    line.FromAlias = fromAlias;
    line.FromField = fromField;
    line.ToAlias = toAlias;
    line.ToField = toField;
    diagram.AddLinkLine(line);
}

// The first and last links both join CUSTOMER to ORDERS, so the pictures show two lines between
// one pair of tables.
void Fill(TOQLinkCtrl& diagram)
{
    AddTable(diagram, "CUSTOMER", {"CustNo", "Company", "Addr1", "Addr2", "City", "State", "Zip",
                                   "Country", "Phone", "FAX", "TaxRate", "Contact", "LastInvoiceDate"});
    AddTable(diagram, "ORDERS", {"OrderNo", "CustNo", "SaleDate", "ShipDate", "EmpNo", "ShipToContact",
                                 "ShipVia", "Terms", "PaymentMethod", "ItemsTotal", "AmountPaid"});
    AddTable(diagram, "EMPLOYEE", {"EmpNo", "LastName", "FirstName", "PhoneExt", "HireDate", "Salary"});
    AddTable(diagram, "ITEMS", {"OrderNo", "ItemNo", "PartNo", "Qty", "Discount"});
    AddLink(diagram, 0, "CUSTOMER", "CustNo", "ORDERS", "CustNo");
    // Only this line uses kind 6; the option dialog test shows a kind-6 line listed as a LEFT
    // OUTER JOIN, while the other three lines use kind 0.
    AddLink(diagram, 6, "ORDERS", "EmpNo", "EMPLOYEE", "EmpNo");
    AddLink(diagram, 0, "ITEMS", "OrderNo", "ORDERS", "OrderNo");
    AddLink(diagram, 0, "CUSTOMER", "LastInvoiceDate", "ORDERS", "SaleDate");
    // Resolves each line's windows, path and row marks; the tests show paths stay empty before
    // this call.
    diagram.RefreshLinks();
    // ITEMS below and left of ORDERS, so one line runs leftward.
    if (TQueryField* items = diagram.TableWindow("ITEMS"))
        items->move(40, 180);
    if (TQueryField* employee = diagram.TableWindow("EMPLOYEE"))
        employee->move(330, 210);
}

// Renders the widget into a pixmap and saves it as Name inside Folder, with the format taken from
// the file's suffix; each outcome is logged and returned so main can fold it into the exit code.
bool Save(QWidget& widget, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    const bool saved = widget.grab().save(path);
    qInfo("%s %s", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

} // namespace

// Without --grab the window stays open under the event loop; with it, four pictures are written
// and the exit code is 1 if any of them failed.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    TOQLinkCtrl diagram;
    diagram.setWindowTitle("Table Links");
    diagram.SetFieldHeight(129);
    diagram.resize(520, 300);
    diagram.show();
    Fill(diagram);

    const QStringList arguments = application.arguments();
    // indexOf gives -1 when the flag is absent.
    const int grab = int(arguments.indexOf("--grab"));
    if (grab < 0)
        return application.exec();

    // The folder is the argument after --grab; when --grab comes last, the system temp folder is
    // used.
    const QDir folder(grab + 1 < arguments.size() ? arguments[grab + 1] : QDir::tempPath());
    bool saved = Save(diagram, folder, "oq_diagram.png");
    // Links()[1] is the second line added, ORDERS to EMPLOYEE. Its flag is set by plain
    // assignment, so no selection handler runs.
    diagram.Links()[1]->Selected = true;
    diagram.Canvas()->update();
    saved &= Save(diagram, folder, "oq_diagram_selected.png");
    diagram.SetScrollPosition(0, 60);
    saved &= Save(diagram, folder, "oq_diagram_scrolled.png");

    // The dialog gets the diagram's own list and the index of the line just marked, and is shown
    // without a modal loop so it can be grabbed at once.
    TFormOQLinkOption dialog(&diagram);
    dialog.Links = &diagram.Links();
    dialog.LinkIndex = 1;
    dialog.show();
    saved &= Save(dialog, folder, "oq_link_option.png");
    return saved ? 0 : 1;
}
