#pragma once
// The window/level preset menu: the presets stored in the current image (one
// item each, or "Reset" when it has none) and, as the last item, the submenu
// of the image's modality from the preset table "PresetWL.ini" (fields
// "s_modality", "s_caption", "s_window", "s_level"), read once from the
// current folder. Each item keeps two numbers as its data, "a,b", with
// -100000 for none: a table preset is its window and level, an image preset
// its index and none, the reset item none twice.
#include <QMenu>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/EventClosure.h"

namespace ui {

class TeqPopupMenuPresetWL;

// The presets of one modality: a submenu captioned with the modality.
class TeqItemsPackage {
public:
    TeqItemsPackage(TeqPopupMenuPresetWL* menu, const std::string& modality);
    ~TeqItemsPackage();
    TeqItemsPackage(const TeqItemsPackage&) = delete;
    TeqItemsPackage& operator=(const TeqItemsPackage&) = delete;

    void AddItem(const std::string& caption, int32_t window, int32_t level);
    const std::string& GetModality() const { return FModality; }
    QMenu* GetGroupItem() const { return FGroupItem; }

private:
    std::string FModality;
    TeqPopupMenuPresetWL* FMenu;
    QMenu* FGroupItem;
};

class TeqPopupMenuPresetWL : public QMenu {
    Q_OBJECT

public:
    static constexpr int32_t kNone = -100000;
    static constexpr const char* kTableName = "PresetWL.ini";

    explicit TeqPopupMenuPresetWL(QWidget* owner);
    ~TeqPopupMenuPresetWL() override;

    // Fills the packages from the table; "" on success, else what failed.
    // A record whose window or level is not a whole number ends the loading
    // there, keeping what was built.
    std::string LoadPresets();
    // The first package of exactly that modality (case counts), or null.
    TeqItemsPackage* FindPackage(const std::string& modality) const;
    // The image's items for the count (0 "Reset", 1 "Preset", more
    // "Preset1".."PresetN", negative none), then the modality's submenu.
    void SetPresets(const std::string& modality, int32_t count);

    const std::string& GetTablePath() const { return FTablePath; }
    size_t GetPackageCount() const { return FPackages.size(); }

    // A new item owned by the menu with its two numbers, its click bound here.
    QAction* NewItem(QMenu* parent, const std::string& caption, int32_t a, int32_t b);
    // Splits the item's numbers and fires the matching event.
    void FItemClick(QAction* item);

    platform::EventClosure<int32_t, int32_t> OnPresetWindowLevel;  // window, level
    platform::EventClosure<int32_t> OnPresetIndex;                 // from 0
    platform::EventClosure<> OnPresetReset;

private:
    std::vector<std::unique_ptr<TeqItemsPackage>> FPackages;
    TeqItemsPackage* FCurrentPackage = nullptr;
    // The modality and count the menu was last built for.
    std::optional<std::pair<std::string, int32_t>> FShown;
    std::string FTablePath;
    int FNextItemNumber = 1;
};

}  // namespace ui
