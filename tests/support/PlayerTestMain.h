// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "WebTestMain.h"
#include "webengine/FlashStartUp.h"

// The player's start: its scheme, Chromium's flags and the sandbox rule before the application.
#define PLAYER_TEST_MAIN(TestClass)                                                                \
    WEB_TEST_MAIN(TestClass, webengine::initializePlayers, testsupport::noApplicationSetUp)
