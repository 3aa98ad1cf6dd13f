#pragma once
// Include in a Qt test program: one application object for the whole run
// (under QT_QPA_PLATFORM=offscreen, set by the test environment).
#include <gtest/gtest.h>

#include "platform_qt/Application.h"

namespace testsupport {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = new platform::Application(argc_, argv_); }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    int argc_ = 1;
    char name_[8] = "tests";
    char* argv_[2] = {name_, nullptr};
    platform::Application* app_ = nullptr;
};

inline ::testing::Environment* const qtApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace testsupport
