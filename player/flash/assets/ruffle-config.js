// SPDX-License-Identifier: Apache-2.0
"use strict";
// Ruffle's settings for the player's page, loaded also by the benchmarks' anchor pages so
// that they run the movies as the player does. Each page copies them and adds its own: the
// movie's URL, the font, the renderer.
window.veradaneRuffleConfig = Object.freeze({
    // Ruffle's "off" would wait for a click before running even the first frame.
    autoplay: "on",
    quality: "high",
    contextMenu: "on",
    scale: "showAll",
    letterbox: "on",
    wmode: "window",
    // "all" is what wires fscommands and ExternalInterface; the page's policy and the
    // profile keep the requests it allows on our scheme.
    allowNetworking: "all",
    openUrlMode: "deny",
    allowScriptAccess: true,
    allowFullscreen: false,
    splashScreen: false,
    unmuteOverlay: "hidden",
    warnOnUnsupportedContent: false,
    showSwfDownload: false,
    publicPath: "ruffle/",
    logLevel: "error",
});
