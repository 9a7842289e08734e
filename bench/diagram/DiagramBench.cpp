// The link diagram while a table window is dragged: every step of the drag
// moves the window, recomputes every link path and repaints the diagram.
// One step is one mouse move on the window's caption followed by painting
// into an offscreen image: the visible area of an editor-sized diagram
// (1000 x 700), or its whole scrollable content. Diagrams of 10, 100 and
// 300 table windows with three links per window show how a step grows.
//
// Links join each table to its right neighbour, to the table below it and
// to the one below right (7 windows fit in a row), as a query's tables are
// linked to those placed next to them. The "far" cases link tables
// anywhere in the diagram instead, so that most lines cross the view.
//
// Each case reports the median and 90th percentile of single steps.

#include "OQLinkCtrl.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

QStringList Fields(int table)
{
    QStringList names;
    for (int i = 0; i < 8; ++i)
        names << QStringLiteral("Field%1_%2").arg(table).arg(i);
    return names;
}

std::unique_ptr<TOQLinkCtrl> MakeDiagram(int windows, int links, bool far)
{
    auto diagram = std::make_unique<TOQLinkCtrl>();
    diagram->SetFieldHeight(129);
    diagram->resize(1000, 700);
    diagram->show();
    for (int i = 0; i < windows; ++i) {
        const QStringList fields = Fields(i);
        const QString alias = QStringLiteral("T%1").arg(i);
        diagram->AddTableWindow("DBDEMOS", alias, alias, &fields);
    }
    const int near[] = {1, 7, 8};
    for (int i = 0; i < links; ++i) {
        const int from = i % windows;
        const int to = far ? (from + 1 + (i * 7) % (windows - 1)) % windows
                           : (from + near[(i / windows) % 3]) % windows;
        TOQLinkLine line;
        line.FromAlias = QStringLiteral("T%1").arg(from);
        line.FromField = QStringLiteral("Field%1_%2").arg(from).arg(i % 8);
        line.ToAlias = QStringLiteral("T%1").arg(to);
        line.ToField = QStringLiteral("Field%1_%2").arg(to).arg((i * 3) % 8);
        diagram->AddLinkLine(line);
    }
    diagram->RefreshLinks();
    QApplication::processEvents();
    return diagram;
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Arguments: windows, links, far (0 or 1), whole content (0 or 1).
void BM_DragStep(benchmark::State& state)
{
    const int windows = int(state.range(0));
    const bool far = state.range(2) != 0;
    const bool wholeContent = state.range(3) != 0;
    auto diagram = MakeDiagram(windows, int(state.range(1)), far);
    // A window in view, with links to and from others.
    TQueryField* dragged = diagram->TableWindows().at(std::min(windows - 1, 8));
    QWidget* painted = wholeContent ? diagram->Canvas() : static_cast<QWidget*>(diagram.get());
    QImage image(painted->size(), QImage::Format_ARGB32_Premultiplied);

    const QPoint grip(60, 12);
    SendMouse(dragged, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    std::vector<double> steps;
    int step = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Back and forth by 3 pixels from the grip's place.
        const QPoint global = dragged->mapToGlobal(grip) + QPoint(step++ % 2 ? -3 : 3, 0);
        SendMouse(dragged, QEvent::MouseMove, dragged->mapFromGlobal(global), Qt::LeftButton);
        painted->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        steps.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    SendMouse(dragged, QEvent::MouseButtonRelease, grip, Qt::NoButton);

    std::sort(steps.begin(), steps.end());
    state.counters["median_ms"] = steps[steps.size() / 2];
    state.counters["p90_ms"] = steps[steps.size() * 9 / 10];
}

void BM_ComputeLinkPaths(benchmark::State& state)
{
    auto diagram = MakeDiagram(int(state.range(0)), int(state.range(1)), false);
    for (auto _ : state)
        diagram->ComputeLinkPaths();
}

} // namespace

BENCHMARK(BM_DragStep)
    ->ArgNames({"windows", "links", "far", "whole"})
    ->Args({10, 30, 0, 0})
    ->Args({100, 300, 0, 0})
    ->Args({300, 900, 0, 0})
    ->Args({100, 300, 1, 0})
    ->Args({100, 300, 0, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeLinkPaths)
    ->ArgNames({"windows", "links"})
    ->Args({10, 30})
    ->Args({100, 300})
    ->Args({300, 900})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Painting needs no screen; the offscreen platform keeps a display
    // server's work out of the figures.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
