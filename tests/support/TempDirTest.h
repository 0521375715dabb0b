// A GoogleTest fixture that gives each test a fresh folder `dir` and removes
// it after the test.
#pragma once

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace velix::testing {

class TempDirTest : public ::testing::Test {
  protected:
    // The folder is named "<prefix>-XXXXXX".
    explicit TempDirTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        temp_.emplace(prefix_);
        ASSERT_TRUE(temp_->valid()) << "no temporary folder for " << prefix_;
        dir = temp_->path();
    }
    void TearDown() override { temp_.reset(); }

    std::filesystem::path dir;

  private:
    std::string prefix_;
    std::optional<TempDir> temp_;
};

} // namespace velix::testing
