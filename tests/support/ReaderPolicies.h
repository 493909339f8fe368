// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "player/ReaderPolicy.h"
#include "setup/ReaderPolicy.h"
#include "shell/ReaderPolicy.h"

#include <QMetaType>

namespace testsupport {

// The programs that read config.ini, for tables of cases.
enum class Program { Player, Shell, Setup };

inline common::ReaderPolicy policyOf(Program program)
{
    switch (program) {
    case Program::Player:
        return player::readerPolicy();
    case Program::Shell:
        return shell::readerPolicy();
    case Program::Setup:
        break;
    }
    return setup::readerPolicy();
}

} // namespace testsupport

Q_DECLARE_METATYPE(testsupport::Program)
