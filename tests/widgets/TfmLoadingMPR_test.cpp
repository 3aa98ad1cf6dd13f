// The loading form covers the display area and counts the loaded files; the
// "Connecting" form never shows a password.
#include "widgets/TfmLoadingMPR.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "tests/support/QtTestApplication.h"
#include "widgets/TViewerClientUserInterfaceForm.h"

namespace {

using namespace widgets;

TEST(TfmLoadingMPR, CoversTheDisplayAreaAndFillsItsBar) {
    TfmLoadingMPR form(nullptr, QRect(10, 20, 800, 600));
    EXPECT_EQ(form.geometry(), QRect(10, 20, 800, 600));
    QProgressBar* bar = form.GetProgressBar();
    // The form itself is never shown, so plain isVisible() would be false throughout. isVisibleTo
    // tells whether the bar would appear along with the form.
    EXPECT_FALSE(bar->isVisibleTo(&form));
    // The bar takes half of the 800 pixels and is centred: (800 - 400) / 2 = 200. Its top lies 50
    // above the middle of the 600.
    EXPECT_EQ(bar->geometry().width(), 400);
    EXPECT_EQ(bar->geometry().left(), 200);
    EXPECT_EQ(bar->geometry().top(), 300 - 50);
    EXPECT_EQ(form.GetPanel()->text(), ". . . Loading . . .");

    form.Initialize(3);
    EXPECT_TRUE(bar->isVisibleTo(&form));
    EXPECT_EQ(bar->value(), 0);
    for (int i = 0; i < 3; ++i) form.Increase();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(bar->maximum(), 3);
    form.Increase();  // more files than announced: stays full
    EXPECT_EQ(bar->value(), 3);
    form.ClearProcess();
    EXPECT_FALSE(bar->isVisibleTo(&form));
}

TEST(TViewerClientUserInterfaceForm, ShowsTheUserAndEightStars) {
    TViewerClientUserInterfaceForm form(nullptr);
    // Passwords of 1 and 20 characters must give the same eight stars, so that not even the length
    // shows. The second call also proves that the form can be filled again.
    for (const char* password : {"a", "a much longer secret"}) {
        EXPECT_EQ(form.Initialization("doctor", password), "");
        EXPECT_EQ(form.GetUser()->text(), "doctor");
        EXPECT_EQ(form.GetPassword()->text(), "********");
    }
    form.show();
    form.GetCancel()->click();
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
