#pragma once
// The image pop-up menu that every canvas shows on a right click. Its items
// fire the frame's closures with fixed codes (tool modes, measurement
// commands, rotation codes); its check marks and enabled states change only
// through the setters the tool adapters call. A check item does not keep
// the mark it toggles: it passes the negation of the mark it had, and the
// mark follows when the engine pushes the new state back.
//
// The items stand in one column; separators mark where the columns break.
// The shortcuts Del, Ctrl+Del and Shift+Del are shown only: the key handler
// of the user-interface manager acts on those keys.
#include <QObject>
#include <cstdint>
#include <string>

#include "platform/EventClosure.h"

class QAction;
class QMenu;
class QWidget;

namespace ui {

class TppmFrame : public QObject {
    Q_OBJECT

public:
    explicit TppmFrame(QWidget* owner);
    ~TppmFrame() override;

    void SetLinkChecked(bool checked);
    void SetLinkEnabled(bool enabled);
    void SetSynchronizeChecked(bool checked);
    void SetSynchronizeEnabled(bool enabled);
    void SetInvertChecked(bool checked);
    void SetLocalizerEnabled(bool enabled);
    // mRotateLeft90 and mRotateRight90 together.
    void SetRotate90Enabled(bool enabled);
    void SetOkmeraChecked(bool checked);
    void SetOkmeraEnabled(bool enabled);
    // The cine item's Enabled; false also unchecks it.
    void SetCinemaEnabled(bool enabled);
    // The menu does not change with the MPR mode.
    void SetMPRMode(bool) {}

    // The save dialog, then OnSaveToFile with the confirmed name; the
    // current folder is the same afterwards in every case.
    void SaveToFile();

    // Components, in their order.
    QMenu* ppmToolsUsual;
    QAction* mStackNavigator;
    QAction* mLink;
    QAction* mMove;
    QAction* mMeasurement;
    QMenu* mMeasurementMenu;
    QAction* mLine;
    QAction* mAngle;
    QAction* mPixelsValue;
    QAction* mEllipse;
    QAction* mDelete;
    QAction* mClearActive;
    QAction* mClearAll;
    QAction* mWindowLevel;
    QAction* mZoom;
    QAction* mMagnifier;
    QAction* mRotation;
    QMenu* mRotationMenu;
    QAction* mRotate180;
    QAction* mRotateLeft90;
    QAction* mRotateRight90;
    QAction* mFlipHorizontal;
    QAction* mFlipVertical;
    QAction* mLocalizer;
    QAction* mInvert;
    QAction* mOkmera;
    QAction* mSynchronize;
    QAction* mReset;
    QAction* mCinemNavigator;
    QAction* mSavetoClipboard;
    QAction* mSaveToFile;

    platform::EventClosure<int32_t> OnToolMode;
    platform::EventClosure<int32_t> OnMeasurementCommand;  // 1 delete, 2 clear active, 3 clear all
    platform::EventClosure<int32_t> OnRotate;              // rotation codes 1..5
    platform::EventClosure<> OnLocalizer;
    platform::EventClosure<bool> OnInvert;
    platform::EventClosure<> OnReset;
    platform::EventClosure<> OnSaveToClipboard;
    platform::EventClosure<const std::string&> OnSaveToFile;
    platform::EventClosure<bool> OnSynchronize;
    platform::EventClosure<> OnCinema;
    platform::EventClosure<bool> OnLink;
    platform::EventClosure<bool> OnOkmera;

private:
    QAction* FItem(QMenu* menu, const char* caption, const char* bitmap, bool checkable = false);
    // A check item: its click passes the negation of its mark and puts the mark back.
    void FCheckItem(QAction* item, void (TppmFrame::*fire)(bool));
    void FFireLink(bool on) { OnLink(on); }
    void FFireInvert(bool on) { OnInvert(on); }
    void FFireOkmera(bool on) { OnOkmera(on); }
    void FFireSynchronize(bool on) { OnSynchronize(on); }

    QWidget* FOwner;
};

}  // namespace ui
