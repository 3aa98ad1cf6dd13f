/*
 * Keeps a menu in step with the current image. LoadPresets groups the table's rows into one
 * package with a submenu per modality; SetPresets then rebuilds the top items for an image and
 * hangs the matching submenu below them. All items come from NewItem, which stores two numbers as
 * text and binds the click to FItemClick, where the numbers decide which of the three events
 * fires.
 */
#include "ui/toolwindows/TeqPopupMenuPresetWL.h"

#include <QAction>
#include <filesystem>
#include <iostream>

#include "platform/Text.h"
#include "localdb/uIniDataSet.h"

namespace ui {

// Package ---------------------------------------------------------------------

TeqItemsPackage::TeqItemsPackage(TeqPopupMenuPresetWL* menu, const std::string& modality)
    : FModality(modality), FMenu(menu), FGroupItem(new QMenu(QString::fromStdString(modality), menu)) {}

TeqItemsPackage::~TeqItemsPackage() { delete FGroupItem; }

// The item belongs to the submenu and is deleted with it, but its click is handled by the main
// menu.
void TeqItemsPackage::AddItem(const std::string& caption, int32_t window, int32_t level) {
    FGroupItem->addAction(FMenu->NewItem(FGroupItem, caption, window, level));
}

// Menu ------------------------------------------------------------------------

TeqPopupMenuPresetWL::TeqPopupMenuPresetWL(QWidget* owner) : QMenu(owner) {
    // The overload with an error code doesn't throw when the current folder can't be read; the
    // path then becomes the table name under the root.
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    FTablePath = folder + kTableName;
}

TeqPopupMenuPresetWL::~TeqPopupMenuPresetWL() {
    // The packages' submenus go before the menu's own children.
    while (!FPackages.empty()) FPackages.pop_back();
}

std::string TeqPopupMenuPresetWL::LoadPresets() {
    // Forgetting what was last shown makes the next SetPresets rebuild the menu even for the same
    // modality and count, so it picks up the loaded packages.
    FShown.reset();
    sources::TeqIniDataSet table;
    if (!table.Open(FTablePath)) return "Not Open Data Base " + FTablePath;
    if (table.GetRecordCount() == 0) return "Data Base " + FTablePath + " is empty";
    for (table.First(); table.GetRecNo() < table.GetRecordCount(); table.Next()) {
        const std::string modality = table.FieldByName("s_modality");
        const std::string caption = table.FieldByName("s_caption");
        const std::optional<int32_t> window = platform::parseInt32(table.FieldByName("s_window"));
        const std::optional<int32_t> level = platform::parseInt32(table.FieldByName("s_level"));
        if (!window || !level) {
            // The message counts records from 1 while GetRecNo counts from 0. When both fields are
            // bad it names the window.
            const std::string error = FTablePath + ": record " + std::to_string(table.GetRecNo() + 1) + ": " +
                                      platform::notAnIntegerMessage(table.FieldByName(window ? "s_level" : "s_window"));
            std::cerr << "pylaxon: " << error << std::endl;
            return error;
        }
        // Rows of one modality needn't stand together; a later one joins the package made by the
        // first.
        TeqItemsPackage* package = FindPackage(modality);
        if (!package) {
            FPackages.push_back(std::make_unique<TeqItemsPackage>(this, modality));
            package = FPackages.back().get();
        }
        package->AddItem(caption, *window, *level);
    }
    return "";
}

TeqItemsPackage* TeqPopupMenuPresetWL::FindPackage(const std::string& modality) const {
    for (const auto& package : FPackages)
        if (package->GetModality() == modality) return package.get();
    return nullptr;
}

void TeqPopupMenuPresetWL::SetPresets(const std::string& modality, int32_t count) {
    // The slot pushes its presets each time the load queue goes idle: the
    // same modality and count leave the menu as it is.
    if (FShown && FShown->first == modality && FShown->second == count) return;
    FShown.emplace(modality, count);
    if (FCurrentPackage) removeAction(FCurrentPackage->GetGroupItem()->menuAction());
    // A modality without a package gives null here, and the menu then ends without a submenu.
    if (!FCurrentPackage || FCurrentPackage->GetModality() != modality) FCurrentPackage = FindPackage(modality);
    // The old items go once the current event is over: the click that led
    // here may be one of them.
    for (QAction* item : actions()) {
        // actions() returns a list of its own, so removing items during the loop doesn't disturb
        // it.
        removeAction(item);
        // The submenu's action has the submenu as its parent, not this menu, so it survives and
        // can be added again.
        if (item->parent() == this) item->deleteLater();
    }
    if (count == 0) {
        addAction(NewItem(this, "Reset", kNone, kNone));
    } else if (count > 0) {
        // The data counts from 0 and the caption from 1: of three presets, the first is "Preset1"
        // with "0,-100000".
        for (int32_t i = 0; i < count; ++i)
            addAction(NewItem(this, count == 1 ? "Preset" : "Preset" + std::to_string(i + 1), i, kNone));
    }
    if (FCurrentPackage) addMenu(FCurrentPackage->GetGroupItem());
}

QAction* TeqPopupMenuPresetWL::NewItem(QMenu* parent, const std::string& caption, int32_t a, int32_t b) {
    auto* item = new QAction(QString::fromStdString(caption), parent);
    // The number goes on counting across rebuilds, so old items still waiting for deletion share
    // no name with new ones.
    item->setObjectName(QString("menuitem%1").arg(FNextItemNumber++));
    item->setData(QString("%1,%2").arg(a).arg(b));
    connect(item, &QAction::triggered, this, [this, item] { FItemClick(item); });
    return item;
}

void TeqPopupMenuPresetWL::FItemClick(QAction* item) {
    const std::string data = item->data().toString().toStdString();
    const size_t comma = data.find(',');
    if (comma == std::string::npos) return;
    const std::optional<int32_t> first = platform::parseInt32(data.substr(0, comma));
    const std::optional<int32_t> second = platform::parseInt32(data.substr(comma + 1, 20));
    if (!first || !second) return;
    const int32_t a = *first, b = *second;
    // "-100000,-100000" resets, "2,-100000" picks the image's third preset, and "400,40" sets
    // window 400 and level 40.
    if (b == kNone && a == kNone) OnPresetReset();
    else if (b == kNone && a > kNone) OnPresetIndex(a);
    else OnPresetWindowLevel(a, b);
}

}  // namespace ui
