#pragma once

// Small helpers of the diagram tests: the sample tables, real mouse
// gestures and reading drawn pixels.

#include "OQLinkCtrl.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QPoint& point, std::ostream* os)
{
    *os << "(" << point.x() << ", " << point.y() << ")";
}

namespace DiagramTest {

inline QStringList CustomerFields()
{
    return {"CustNo", "Company", "Addr1", "City", "State", "Country", "Phone"};
}
inline QStringList OrdersFields()
{
    return {"OrderNo", "CustNo", "SaleDate", "EmpNo", "ShipVia", "ItemsTotal", "AmountPaid"};
}
inline QStringList EmployeeFields()
{
    return {"EmpNo", "LastName", "FirstName", "PhoneExt", "HireDate", "Salary"};
}
inline QStringList ItemsFields()
{
    return {"OrderNo", "ItemNo", "PartNo", "Qty", "Discount"};
}

inline int Row(const TQueryField* window, const QString& field)
{
    const TOQFieldListBox* list = window->FieldList();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == field)
            return i;
    }
    return -1;
}

// The middle of a field's row, in the list's client coordinates.
inline QPoint RowCentre(const TQueryField* window, const QString& field)
{
    const TOQFieldListBox* list = window->FieldList();
    return list->visualItemRect(list->item(Row(window, field))).center();
}

inline QColor Pixel(const QImage& image, QPoint at)
{
    return image.pixelColor(at);
}

// A mouse move with no button held, as the pointer passing over a widget.
inline void Hover(QWidget* widget, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// The override cursor's shape, or ArrowCursor when none is set.
inline Qt::CursorShape DragCursor()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

// A shown diagram the size of the editor's page, with the editor's window
// height.
inline std::unique_ptr<TOQLinkCtrl> MakeDiagram(QSize size = QSize(800, 500))
{
    auto diagram = std::make_unique<TOQLinkCtrl>();
    diagram->SetFieldHeight(129);
    diagram->SetFieldWidth(120);
    diagram->resize(size);
    diagram->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(diagram.get()));
    return diagram;
}

inline TQueryField* AddTable(TOQLinkCtrl& diagram, const QString& alias, const QStringList& fields)
{
    EXPECT_TRUE(diagram.AddTableWindow("DBDEMOS", alias, alias, &fields));
    return diagram.TableWindow(alias);
}

// Drags the row of Field out of From and drops it on the row of OnField
// of To, with the events a real mouse sends: all of them go to the list
// the press was made in.
inline void DragField(TQueryField* from, const QString& field, TQueryField* to, const QString& onField)
{
    QWidget* source = from->FieldList()->viewport();
    const QPoint start = RowCentre(from, field);
    const QPoint target = source->mapFromGlobal(
        to->FieldList()->viewport()->mapToGlobal(RowCentre(to, onField)));
    QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(source, (start + target) / 2);
    QTest::mouseMove(source, target);
    QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, target);
}

} // namespace DiagramTest
