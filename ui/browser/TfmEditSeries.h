#pragma once
// The edit form: the edit frame on a borderless form with "Apply" (modal
// result 1, after the history lists are saved and the container filled) and
// "Cancel" (2). Escape gives neither, so only Apply counts as an edit.
#include <QDialog>
#include <memory>

#include "widgets/FormParts.h"
#include "widgets/TukProxyButton.h"

namespace ui {

class TeqEditFrame;

class TfmEditSeries : public QDialog {
public:
    explicit TfmEditSeries(QWidget* owner);
    ~TfmEditSeries() override;

    TeqEditFrame* FGetEditFrame() const { return FEditFrame; }
    widgets::TezProxyButtonPress* GetApply() const { return FApply.get(); }
    widgets::TezProxyButtonPress* GetCancel() const { return FCancel.get(); }
    const widgets::TitlePanel& GetTitle() const { return FTitle; }

    void FbtApplyClick(widgets::TukProxyButtonBasis* sender);
    void FbtCancelClick(widgets::TukProxyButtonBasis* sender);

private:
    widgets::TitlePanel FTitle;
    TeqEditFrame* FEditFrame;
    std::unique_ptr<widgets::TezProxyButtonPress> FApply;
    std::unique_ptr<widgets::TezProxyButtonPress> FCancel;
};

}  // namespace ui
