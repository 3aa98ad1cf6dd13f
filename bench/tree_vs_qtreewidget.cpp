// The browser's series tree against a QTreeWidget holding the same rows and
// columns, offscreen, in one run: 2,000 patients, each with one study of
// five series (14,000 rows). Every case ends with a grab of the widget so
// that painting counts:
//   - fill: the list shown from a fresh tree, first page drawn;
//   - refill: the same tree filled again (our node panels come back from
//     their pool; the QTreeWidget is cleared and filled);
//   - select all: everything opened and ticked, one event per series (ours)
//     or per item (itemChanged) to a counting handler;
//   - scroll: top to bottom a page (20 rows) at a time, drawn after each.
// After the runs it prints ours / QTreeWidget for each case (goal: at most 2).
#include <benchmark/benchmark.h>

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "catalogue/uPatientList.h"
#include "platform_qt/Application.h"
#include "ui/seriestree/TeqContainsFrame.h"

namespace {

using namespace NUV_dicom;

constexpr int kPatients = 2000;
constexpr int kSeriesPerStudy = 5;
constexpr int kPage = 20;
constexpr int kWidth = 900;
constexpr int kHeight = 600;

// Builds the tree from the leaves up: each node gets its fields first and is then moved into its
// parent, so the local pointer is empty afterwards and the returned list owns everything.
std::unique_ptr<TeqPatientList> MakeList() {
    auto list = std::make_unique<TeqPatientList>(kListPlain);
    for (int p = 0; p < kPatients; ++p) {
        auto patient = std::make_unique<TeqPatientContainerNode>();
        patient->SetField(TeqPatientContainer::PatientName, "Patient^" + std::to_string(p));
        // Starting at 100000 keeps the IDs equally long, from ID100000 to ID101999.
        patient->SetField(TeqPatientContainer::PatientID, "ID" + std::to_string(100000 + p));
        auto study = std::make_unique<TeqStudyContainerNode>();
        study->SetField(TeqStudyContainer::StudyDate, "20240131");
        study->SetField(TeqStudyContainer::Modalities, "CT,MR");
        // Only 17 descriptions occur, so patients 0 and 17 both show "Chest 0".
        study->SetField(TeqStudyContainer::StudyDescription, "Chest " + std::to_string(p % 17));
        study->SetField(TeqStudyContainer::AccessionNumber, std::string("A").append(std::to_string(p)));
        for (int s = 0; s < kSeriesPerStudy; ++s) {
            // The first argument runs 1, 41, 81, 121, 161 over the five series of a study.
            auto series = std::make_unique<TeqSeriesContainerNode>(1 + s * 40, 0);
            series->SetField(TeqSeriesContainer::SeriesNumber, std::to_string(s + 1));
            series->SetField(TeqSeriesContainer::Modality, s % 2 ? "MR" : "CT");
            series->SetField(TeqSeriesContainer::SeriesTime, "101500");
            series->SetField(TeqSeriesContainer::SeriesDescription, "Axial " + std::to_string(s));
            // Gives 0, 1, 2, 0, 1 within a study, so rows of different status are drawn side by
            // side.
            series->LocationStatus = s % 3;
            study->AddSeries(std::move(series));
        }
        patient->AddStudy(std::move(study));
        list->AddPatient(std::move(patient));
    }
    return list;
}

// MakeList runs once, at the first call, and both sides read this same list, so they show the same
// data. The list lives until the process ends, longer than the frames and trees made inside the
// benchmarks.
TeqPatientList& List() {
    static std::unique_ptr<TeqPatientList> list = MakeList();
    return *list;
}

// Ours -------------------------------------------------------------------------

struct Ours {
    Ours() {
        form.resize(kWidth, kHeight);
        frame = new ui::TeqContainsFrame(&form, 1024);
        // Bound before the form is shown and before a fill, so no event of a later SelectedAll
        // escapes the count.
        frame->OnChangeStatusSelectedSeries.Set<&Ours::Count>(this);
        form.show();
    }
    void Count(TeqSeriesContainerNode*) { ++events; }
    QWidget form;
    ui::TeqContainsFrame* frame = nullptr;
    long events = 0;
};

void BM_OursFill(benchmark::State& state) {
    for (auto _ : state) {
        // Window, frame and their teardown are inside the loop on purpose: the case measures a
        // fresh tree each time, as BM_QTreeWidgetFill does.
        Ours ours;
        ours.frame->FillContainer(&List());
        // grab() renders the form at once, without waiting for the event loop, and DoNotOptimize
        // keeps its result from being discarded.
        benchmark::DoNotOptimize(ours.form.grab());
    }
}

void BM_OursRefill(benchmark::State& state) {
    Ours ours;
    // This untimed fill makes even the first timed one replace existing rows.
    ours.frame->FillContainer(&List());
    for (auto _ : state) {
        ours.frame->FillContainer(&List());
        benchmark::DoNotOptimize(ours.form.grab());
    }
}

void BM_OursSelectAll(benchmark::State& state) {
    Ours ours;
    for (auto _ : state) {
        // The timer stands still while the list is refilled and the counter reset, so only the
        // opening, ticking and drawing count.
        state.PauseTiming();
        ours.frame->FillContainer(&List());
        ours.events = 0;
        state.ResumeTiming();
        ours.frame->SelectedAll();
        benchmark::DoNotOptimize(ours.form.grab());
    }
    // The counter is reset each round, so this checks the last round: 2000 * 5 = 10,000 events,
    // one per series. A mismatch marks the benchmark as failed rather than letting a wrong run
    // yield a time.
    if (ours.events != kPatients * kSeriesPerStudy) state.SkipWithError("wrong number of events");
}

void BM_OursScroll(benchmark::State& state) {
    Ours ours;
    ours.frame->FillContainer(&List());
    // Opens the tree before the timing starts; the scroll range read below depends on the rows
    // being open.
    ours.frame->SelectedAll();
    QScrollBar* bar = ours.frame->GetScrollBar();
    for (auto _ : state) {
        // Stops at the multiples of 20 up to the bar's maximum; a maximum of 50 gives stops at 0,
        // 20 and 40.
        for (int line = 0; line <= bar->maximum(); line += kPage) {
            bar->setValue(line);
            benchmark::DoNotOptimize(ours.form.grab());
        }
        bar->setValue(0);
    }
}

// QTreeWidget --------------------------------------------------------------------

struct Reference {
    Reference() {
        form.resize(kWidth, kHeight);
        tree = new QTreeWidget(&form);
        tree->setGeometry(0, 0, kWidth, kHeight);
        tree->setColumnCount(5);
        // Lets the view assume one height for all rows instead of measuring each, which keeps the
        // comparison fair for a list this long.
        tree->setUniformRowHeights(true);
        // The lambda holds this, which works because the tree is a child of form and so goes away
        // with this object, taking the connection along.
        QObject::connect(tree, &QTreeWidget::itemChanged, [this](QTreeWidgetItem*, int) { ++events; });
        form.show();
    }
    // Qt draws a check box only once a check state has been set, so the flag alone is not enough.
    // The items are not in a tree yet at this point, so no itemChanged is emitted here.
    QTreeWidgetItem* Checkable(QTreeWidgetItem* item) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        return item;
    }
    void Fill() {
        // Deletes the old items too, so a refill pays for freeing as well as for building.
        tree->clear();
        QList<QTreeWidgetItem*> top;
        for (const auto& patient : List().Patients) {
            auto* p = Checkable(new QTreeWidgetItem(
                QStringList{QString::fromStdString(patient->GetField(TeqPatientContainer::PatientName)),
                            QString::fromStdString(patient->GetField(TeqPatientContainer::PatientID))}));
            for (const auto& study : patient->Studies) {
                // Passing the parent appends the item to it and hands it the ownership.
                auto* s = Checkable(new QTreeWidgetItem(
                    p, QStringList{"Study " + QString::fromStdString(study->GetField(TeqStudyContainer::Modalities)),
                                   QString::fromStdString(study->GetField(TeqStudyContainer::StudyDate)),
                                   QString::fromStdString(study->GetField(TeqStudyContainer::StudyDescription)),
                                   QString::fromStdString(study->GetField(TeqStudyContainer::AccessionNumber))}));
                for (const auto& series : study->Series)
                    Checkable(new QTreeWidgetItem(
                        s,
                        QStringList{"# " + QString::fromStdString(series->GetField(TeqSeriesContainer::SeriesNumber)),
                                    QChar(0xAB) + QString::fromStdString(series->GetField(TeqSeriesContainer::Modality)) +
                                        QChar(0xBB),
                                    QString::fromStdString(series->GetField(TeqSeriesContainer::SeriesTime)),
                                    QString::number(series->GetCountFiles()),
                                    QString::fromStdString(series->GetField(TeqSeriesContainer::SeriesDescription))}));
            }
            top.append(p);
        }
        // Whole patient branches are attached in one call, and the tree takes them over; adding
        // them one by one would notify the view 2,000 times.
        tree->addTopLevelItems(top);
    }
    QWidget form;
    QTreeWidget* tree = nullptr;
    long events = 0;
};

void BM_QTreeWidgetFill(benchmark::State& state) {
    for (auto _ : state) {
        Reference reference;
        reference.Fill();
        benchmark::DoNotOptimize(reference.form.grab());
    }
}

void BM_QTreeWidgetRefill(benchmark::State& state) {
    Reference reference;
    reference.Fill();
    for (auto _ : state) {
        reference.Fill();
        benchmark::DoNotOptimize(reference.form.grab());
    }
}

void BM_QTreeWidgetSelectAll(benchmark::State& state) {
    Reference reference;
    long expected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reference.Fill();
        reference.events = 0;
        state.ResumeTiming();
        reference.tree->expandAll();
        // Each item is ticked by itself, since the items have no automatic tristate flag that
        // would pass a parent's tick to its children.
        for (QTreeWidgetItemIterator it(reference.tree); *it; ++it) (*it)->setCheckState(0, Qt::Checked);
        benchmark::DoNotOptimize(reference.form.grab());
        expected = reference.events;
    }
    // Patient and study items report as well here, so 2000 * (2 + 5) = 14,000 events are due,
    // against 10,000 on our side.
    if (expected != kPatients * (2 + kSeriesPerStudy)) state.SkipWithError("wrong number of events");
}

void BM_QTreeWidgetScroll(benchmark::State& state) {
    Reference reference;
    reference.Fill();
    reference.tree->expandAll();
    for (QTreeWidgetItemIterator it(reference.tree); *it; ++it) (*it)->setCheckState(0, Qt::Checked);
    for (auto _ : state) {
        int line = 0;
        // The iterator walks depth first and everything is expanded, so line equals the visible
        // row. The 14,000 rows give 700 stops, the last at row 13,980.
        for (QTreeWidgetItemIterator it(reference.tree); *it; ++it, ++line) {
            if (line % kPage) continue;
            reference.tree->scrollToItem(*it, QAbstractItemView::PositionAtTop);
            benchmark::DoNotOptimize(reference.form.grab());
        }
        reference.tree->scrollToTop();
    }
}

// main pairs the results by name, so both functions of a case must share the ending after BM_Ours
// and BM_QTreeWidget.
BENCHMARK(BM_OursFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTreeWidgetFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursRefill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTreeWidgetRefill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursSelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTreeWidgetSelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTreeWidgetScroll)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
    // Has to come before the application object, which picks its platform plugin when constructed.
    // A value already set from outside wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nours / QTreeWidget (goal: at most 2)\n");
    for (const char* name : {"Fill", "Refill", "SelectAll", "Scroll"}) {
        const auto ours = reporter.seconds.find(std::string("BM_Ours") + name);
        const auto reference = reporter.seconds.find(std::string("BM_QTreeWidget") + name);
        // A case left out by a benchmark filter has no entry, and its ratio is skipped.
        if (ours == reporter.seconds.end() || reference == reporter.seconds.end()) continue;
        // Ours at 30 ms against 20 ms prints 1.50; below 1 means ours is faster.
        std::printf("  %-10s %6.2f\n", name, ours->second / reference->second);
    }
    benchmark::Shutdown();
    return 0;
}
