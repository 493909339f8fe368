"use strict";
(function () {
    const query = new URLSearchParams(location.search);
    const font = query.get("font");
    const config = Object.assign({ url: query.get("movie") }, window.veradaneRuffleConfig);
    // Where the GPU gives no WebGL at all, Ruffle would try it twice before drawing on a
    // plain canvas; one look is enough to go there at once.
    if (!document.createElement("canvas").getContext("webgl"))
        config.preferredRenderer = "canvas";
    const fontName = query.get("fontname");
    if (font && fontName) {
        config.fontSources = [font];
        config.defaultFonts = { sans: [fontName], serif: [fontName], typewriter: [fontName] };
    }

    const element = window.RufflePlayer.newest().createPlayer();
    document.body.appendChild(element);
    const ruffle = element.ruffle();
    let bridge = null;
    let started = false;
    let generation = 0;

    // Ruffle reports the movie's header as "loadeddata"; its first frame runs on the
    // next ticks of its animation loop, which run before our animation-frame callbacks.
    function watchFirstFrame(ours) {
        let frames = 0;
        function step() {
            if (ours !== generation)
                return;
            if (++frames < 3 || !ruffle.isPlaying) {
                requestAnimationFrame(step);
                return;
            }
            started = true;
            element.focus();
            if (bridge)
                bridge.movieStarted();
        }
        requestAnimationFrame(step);
    }
    element.addEventListener("loadeddata", function () { watchFirstFrame(generation); });
    ruffle.addFSCommandHandler(function (command, args) {
        if (bridge)
            bridge.fsCommand(String(command), String(args));
        return true;
    });

    function start() {
        ++generation;
        started = false;
        ruffle.load(config).catch(function (error) { console.error("Ruffle: " + error); });
    }

    window.veradane = {
        // Calls a callback the movie registered through ExternalInterface. Returns the
        // reply as JSON text, {"v": value}, with "v" absent for undefined; null when the
        // movie has registered no such callback.
        call: function (name, args) {
            if (!started || typeof element[name] !== "function" ||
                !Object.prototype.hasOwnProperty.call(element, name))
                return null;
            const value = ruffle.callExternalInterface(name, ...args);
            return JSON.stringify(value === undefined ? {} : { v: value });
        },
        restart: start,
        // A player nobody sees neither plays nor draws.
        suspend: function () { ruffle.suspend(); },
        resume: function () { ruffle.resume(); },
        // The element follows the view's size by itself; this lays it out anew at once.
        relayout: function () {
            element.style.width = "100%";
            element.style.height = "100%";
            window.dispatchEvent(new Event("resize"));
        },
    };

    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.bridge;
        if (started)
            bridge.movieStarted();
    });
    start();
})();
