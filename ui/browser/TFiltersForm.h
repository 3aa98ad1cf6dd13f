#pragma once
// The floating filter form of the browser: the filter frame with "Apply" and
// "Clear"; Apply, or Enter in any field, hands the frame's filled container
// to `OnApply`.
#include <QWidget>
#include <memory>

#include "catalogue/uFiltersContainer.h"
#include "platform/EventClosure.h"
#include "widgets/FormParts.h"
#include "widgets/TukProxyButton.h"

namespace ui {

class TeqFilterFrame;

class TFiltersForm : public QWidget {
public:
    explicit TFiltersForm(QWidget* owner);
    ~TFiltersForm() override;

    void FSetInterfaceEnable(bool enable);
    bool FGetInterfaceEnable() const { return FInterfaceEnable; }
    TeqFilterFrame* FGetFilterFrame() const { return FFilterFrame; }
    widgets::TezProxyButtonPress* GetApply() const { return FApply.get(); }
    widgets::TezProxyButtonPress* GetClear() const { return FClear.get(); }
    const widgets::TitlePanel& GetTitle() const { return FTitle; }

    void FbtApplyClick(widgets::TukProxyButtonBasis* sender);
    void FbtClearClick(widgets::TukProxyButtonBasis* sender);

    // The frame's container; it stays the frame's.
    platform::EventClosure<NUV_dicom::TeqFiltersContainer*> OnApply;

private:
    void FOnKeyPressFIlterFrame(char key);

    widgets::TitlePanel FTitle;
    TeqFilterFrame* FFilterFrame;
    bool FInterfaceEnable = true;
    std::unique_ptr<widgets::TezProxyButtonPress> FApply;
    std::unique_ptr<widgets::TezProxyButtonPress> FClear;
};

// A 50 x 20 press button with the standard glyphs.
std::unique_ptr<widgets::TezProxyButtonPress> MakePressButton(QWidget* owner, int top, int left, const char* caption);

}  // namespace ui
