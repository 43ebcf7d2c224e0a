#pragma once

#include <cstdint>

// The update framework's two entry points. The caller fills the parameter block; the framework
// keeps a copy of the feed address, so the text need only live during the call.
extern "C" {

enum TwilightResult {
    TwilightOk = 0,
    TwilightNoParameters = 1,
    TwilightUnsupportedBlock = 2,
    TwilightBadFeedAddress = 3,
    TwilightNoApplication = 4
};

// The layout of the block, identified by its first field.
enum { TwilightParameterBlockVersion = 20 };

struct TwilightParameters
{
    std::int32_t blockVersion;
    // Latin-1, NUL-terminated: an http, https or file address of the appcast.
    const char *feedAddress;
    // Non-zero while the application cannot be interrupted; an automatic check then says
    // nothing to the user.
    int (*applicationBusy)(void *context);
    // Called on the GUI thread once a check has finished, whatever its outcome.
    void (*checkFinished)(void *context);
    void *context;
    // Hands the application each window the framework opens to tell the user something (a
    // QWidget), for it to show now or when it may; null: the framework shows it at once.
    void (*showWindow)(void *window, void *context);
};

int TwilightInitialize(const TwilightParameters *parameters);
// `userRequested` true: every outcome is told to the user; false: only a newer release is.
void TwilightCheckForUpdates(bool userRequested);
// No callback reaches `context` after this returns; for a caller that goes before the framework.
void TwilightForgetContext(void *context);
}
