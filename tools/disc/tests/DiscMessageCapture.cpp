/*
 * Collects the disc messages shown while a capture object lives. On Windows the test environment
 * records the message boxes and the constructor clears that record; elsewhere a sink appends to
 * one list shared by the process, so only one capture may be in use at a time.
 */
#include "DiscMessageCapture.h"

#include "DiscMessage.h"
#include "TestEnv.h"

#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>
#else
#include <mutex>
#endif

namespace {
#ifndef _WIN32
std::mutex g_lock;
std::vector<std::string> g_texts;

void Record(const char* text)
{
    // The sink and Texts lock the same mutex, so a message arriving from another thread cannot
    // disturb the copy.
    std::lock_guard<std::mutex> lock(g_lock);
    g_texts.push_back(text);
}
#endif
}  // namespace

DiscMessageCapture::DiscMessageCapture()
{
#ifdef _WIN32
    kova::testing::ClearMessageBoxes();
#else
    std::lock_guard<std::mutex> lock(g_lock);
    g_texts.clear();
    SetDiscMessageSink(Record);
#endif
}

DiscMessageCapture::~DiscMessageCapture()
{
#ifndef _WIN32
    SetDiscMessageSink(nullptr);
#endif
}

std::vector<std::string> DiscMessageCapture::Texts() const
{
    std::vector<std::string> texts;
#ifdef _WIN32
    for (const auto& box : kova::testing::MessageBoxes()) {
        // A box without caption and with an OK button only, as the parser's messages have been.
        EXPECT_EQ("", box.caption);
        EXPECT_EQ(static_cast<unsigned>(MB_OK), box.type);
        texts.push_back(box.text);
    }
#else
    std::lock_guard<std::mutex> lock(g_lock);
    texts = g_texts;
#endif
    return texts;
}
