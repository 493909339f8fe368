// SPDX-License-Identifier: Apache-2.0
#pragma once

class QWebEnginePage;

namespace shell {

// What the sites on page may ask of the student: a user name and password for a site or
// its proxy, and whether to go on past a certificate problem; and each site's zoom kept
// in the page's profile. Call once for each page, right after it is made.
void watchSite(QWebEnginePage *page);

} // namespace shell
