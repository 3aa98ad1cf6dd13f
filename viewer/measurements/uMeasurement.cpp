/*
 * Turns mouse events into work on the last figure of the list: MouseDown puts the hit or new
 * figure there, MouseMove shifts its selected point and MouseUp draws it in its finished form.
 * Each figure saves the image beneath it, earlier figures included, so figures must come off in
 * the reverse of the order they were drawn. That is why a change to the whole list runs HideAll
 * and then Redraw, while the last figure, with nothing drawn over it, can be hidden and shown
 * alone. Calibrate works through SetSpacing, which hands the new scale to the whole list.
 */
#include "viewer/measurements/uMeasurement.h"

#include <cmath>

namespace viewer {

namespace {

bool Present(float spacing) { return spacing > 0.0f; }  // false for NaN too

}  // namespace

TyxMeasurement::TyxMeasurement(const TeqDICOMFileInfo* record, TukShowPortBasis* port)
    : FPort(port), FRecord(record) {
    const float rowSpacing = record != nullptr ? record->RowSpacing : 0.0f;
    const float columnSpacing = record != nullptr ? record->ColumnSpacing : 0.0f;
    FRowSpacing = Present(rowSpacing) ? rowSpacing : 1.0f;
    FColumnSpacing = Present(columnSpacing) ? columnSpacing : 1.0f;
    FUnit = record != nullptr ? record->SpacingUnit : std::string();
    // The unit is replaced when just one spacing is absent too, since a length then no longer
    // rests on two real spacings.
    if (FUnit.empty() || !Present(rowSpacing) || !Present(columnSpacing)) FUnit = "pix";
}

TyxMeasurement::~TyxMeasurement() = default;

void TyxMeasurement::SetKind(int32_t kind) {
    FKind = kind >= TyxShapeMeasurement::kLine && kind <= TyxShapeMeasurement::kEllipse ? kind
                                                                                         : TyxShapeMeasurement::kLine;
}

// Without a record the answer is no, so FMake then makes no pixel value probe.
bool TyxMeasurement::IsMonochromeImage() const {
    return FRecord != nullptr && (FRecord->Photometric == kMonochrome1 || FRecord->Photometric == kMonochrome2);
}

bool TyxMeasurement::IsCurrentLine() const {
    const TyxShapeMeasurement* current = GetCurrent();
    return current != nullptr && current->GetKind() == TyxShapeMeasurement::kLine;
}

int32_t TyxMeasurement::GetCurrentLinePixelLength() const {
    // The cast relies on FMake giving the kind kLine to TyxLineMeasurement objects.
    return IsCurrentLine() ? static_cast<const TyxLineMeasurement*>(GetCurrent())->GetPixelLength() : -1;
}

TyxShapeMeasurement* TyxMeasurement::GetItem(int32_t index) const {
    return index >= 0 && index < GetCount() ? FItems[size_t(index)].get() : nullptr;
}

void TyxMeasurement::SetCanvas(TyxOverlayCanvas* canvas) {
    FCanvas = canvas;
    // Each figure gets new overlay objects but nothing is drawn; a Redraw has to follow before
    // they appear on the new canvas.
    for (auto& item : FItems) item->SetCanvas(canvas);
}

void TyxMeasurement::SetMonochrome(bool monochrome) {
    FMonochrome = monochrome ? 1 : 0;
    for (auto& item : FItems) item->SetMonochrome(monochrome);
    HideAll();
    Redraw();
}

void TyxMeasurement::HideAll() {
    // Last to first: a figure drawn over another has saved parts of it, and restoring in drawing
    // order would paint those parts back.
    for (auto item = FItems.rbegin(); item != FItems.rend(); ++item) (*item)->Hide();
}

void TyxMeasurement::Redraw() {
    for (auto& item : FItems) {
        // Show comes before ShowLabel because it computes the display points at which the label is
        // placed.
        item->Show();
        item->ShowLabel();
    }
}

// Draws nothing, and leaves the monochrome flag to the caller. The returned pointer stays valid
// while the list grows, because the list holds pointers to the figures.
TyxShapeMeasurement* TyxMeasurement::FAppend(std::unique_ptr<TyxShapeMeasurement> item) {
    item->SetRowSpacing(FRowSpacing);
    item->SetColumnSpacing(FColumnSpacing);
    item->SetUnitText(FUnit);
    item->SetCanvas(FCanvas);
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

std::unique_ptr<TyxShapeMeasurement> TyxMeasurement::FMake(int32_t x, int32_t y) {
    switch (FKind) {
        case TyxShapeMeasurement::kAngle: return std::make_unique<TyxAngleMeasurement>(FRecord, FPort, x, y);
        case TyxShapeMeasurement::kPixelsValue:
            if (!IsMonochromeImage()) return nullptr;
            return std::make_unique<TyxPixelsValueMeasurement>(FRecord, FPort, x, y);
        case TyxShapeMeasurement::kEllipse: return std::make_unique<TyxEllipseMeasurement>(FRecord, FPort, x, y);
        default: return std::make_unique<TyxLineMeasurement>(FRecord, FPort, x, y);
    }
}

void TyxMeasurement::MouseDown(int32_t x, int32_t y) {
    size_t found = FItems.size();
    // The first hit in list order wins, so of two overlapping handles the one drawn earlier is
    // taken. HitTest also sets or clears the selected point of each figure it tries.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->HitTest(x, y)) {
            found = i;
            break;
        }
    if (found < FItems.size()) {
        const bool isCurrent = found + 1 == FItems.size();
        if (!isCurrent) {
            // Everything comes off before the order changes; afterwards the reverse walk of
            // HideAll would no longer match the order of drawing.
            HideAll();
            auto item = std::move(FItems[found]);
            FItems.erase(FItems.begin() + std::ptrdiff_t(found));
            FItems.push_back(std::move(item));
        }
        TyxShapeMeasurement* current = GetCurrent();
        // Handles are left out during a drag so that they don't cover the point being placed;
        // MouseUp turns them on again. A probe keeps its handle.
        if (current->GetKind() != TyxShapeMeasurement::kPixelsValue) current->SetShowHandles(false);
        current->FBeginMove();
        if (!isCurrent) Redraw();
        return;
    }
    std::unique_ptr<TyxShapeMeasurement> made = FMake(x, y);
    // A null result means a probe was asked for on an image that is not monochrome; the list stays
    // as it was.
    if (made == nullptr) return;
    TyxShapeMeasurement* item = FAppend(std::move(made));
    const bool probe = item->GetKind() == TyxShapeMeasurement::kPixelsValue;
    if (probe) item->SetShowHandles(true);
    // FAppend doesn't pass this flag on, so a new figure would otherwise ignore the black and
    // white setting.
    item->SetMonochrome(FMonochrome != 0);
    item->FBeginMove();
    item->Show();
    // A probe shows its value at once and during the drag, while other kinds get their label at
    // MouseUp.
    if (probe) item->ShowLabel();
}

void TyxMeasurement::MouseMove(int32_t dx, int32_t dy) {
    TyxShapeMeasurement* current = GetCurrent();
    if (current == nullptr) return;
    current->MovePoint(dx, dy);
    // Hide puts back the saved background, so moving the stored point first does no harm: the old
    // figure is still erased where it was drawn.
    current->Hide();
    current->Show();
    if (current->GetKind() == TyxShapeMeasurement::kPixelsValue) current->ShowLabel();
}

void TyxMeasurement::MouseUp() {
    TyxShapeMeasurement* current = GetCurrent();
    if (current == nullptr) return;
    current->SetShowHandles(true);
    current->Hide();
    current->Show();
    current->ShowLabel();
}

void TyxMeasurement::DeleteCurrent() {
    TyxShapeMeasurement* current = GetCurrent();
    if (current == nullptr) return;
    // Must precede pop_back: the figure holds the saved background, and once it is gone the figure
    // could not be erased from the image.
    current->Hide();
    FItems.pop_back();
}

void TyxMeasurement::ClearAll() {
    while (GetCurrent() != nullptr) DeleteCurrent();
}

void TyxMeasurement::SetSpacing(float rowSpacing, float columnSpacing, const std::string& unit) {
    FRowSpacing = Present(rowSpacing) ? rowSpacing : 1.0f;
    FColumnSpacing = Present(columnSpacing) ? columnSpacing : 1.0f;
    FUnit = unit;
    for (auto& item : FItems) {
        item->SetColumnSpacing(FColumnSpacing);
        item->SetRowSpacing(FRowSpacing);
        item->SetUnitText(FUnit);
    }
    // Only the labels change, but they lie among the figures' saved backgrounds, so the whole list
    // is taken off and drawn again with newly computed texts.
    HideAll();
    Redraw();
}

void TyxMeasurement::Calibrate(float length, const std::string& unit) {
    const int32_t pixels = GetCurrentLinePixelLength();
    if (pixels == 0) return;  // a line of no length gives no scale
    // A line of 200 pixels calibrated to 50 mm gives 0.25 for both spacings. Without a current
    // line the divisor is -1, so a positive length gives a negative spacing, which SetSpacing
    // turns into 1.0.
    const float spacing = float(double(length) / pixels);
    SetSpacing(spacing, spacing, unit);
}

}  // namespace viewer
