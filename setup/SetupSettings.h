// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "common/ServerSettings.h"

#include <QString>

namespace setup {

// Leading and trailing blanks and control characters removed.
QString trimEntry(const QString &text);

using common::SetupEntries;

// Writes the five keys of config.ini in one atomic replace, then the copy in the
// machine-wide store, which is skipped when the store cannot be opened; both under a lock
// beside config.ini, so that saves at once take turns. A write the system refuses returns
// false with the file and the reason in error; config.ini is then either unchanged or, when
// only the store failed, already saved, and error says which file holds what. The next save
// writes both again.
bool saveSetupEntries(const QString &configFile, const SetupEntries &entries,
                      QString *error = nullptr);

} // namespace setup
