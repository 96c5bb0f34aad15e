// A test fixture that starts every test from an empty fact tree with its counter at
// 0, captures the console into `printed_`, and releases the tree afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "io/console.h"
#include "memory/fact_tree.h"

class EmptyTreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        free_memory();
        next_number = FactNumber{};
        out_.capture = &printed_;
        console_out = &out_;
    }
    void TearDown() override {
        free_memory();
        next_number = FactNumber{};
        console_out = nullptr;
    }

    std::string printed_;
    Output out_;
};
