// SPDX-License-Identifier: Apache-2.0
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
    const background = query.get("background");
    if (background)
        config.backgroundColor = background;
    // Ruffle looks for gamepads at every frame, which costs the page's thread and Chromium's
    // gamepad polling; no lesson takes a gamepad.
    if (navigator.getGamepads)
        navigator.getGamepads = function () { return []; };
    // Ruffle mixes its sounds into buffers of 4096 frames that its AudioContext plays one
    // after another, and keeps the context and the audio device running while nothing
    // sounds: some 2-3 % of a core at the idle menu. After a second of silence the context
    // sleeps and a timer mixes the buffers instead, dropping each silent one; the first that
    // sounds wakes the context and plays at once, as the next buffer would have.
    const silentBuffersToSleep = 12;
    const RealAudioContext = window.AudioContext;
    const realStart = window.AudioBufferSourceNode && AudioBufferSourceNode.prototype.start;
    function isSilent(buffer) {
        for (let channel = 0; channel < buffer.numberOfChannels; ++channel) {
            const samples = buffer.getChannelData(channel);
            for (let i = 0; i < samples.length; ++i) {
                if (samples[i] !== 0)
                    return false;
            }
        }
        return true;
    }
    class SleepingAudioContext extends RealAudioContext {
        constructor(options) {
            super(options);
            this.asleep = false;
            this.paused = false; // by Ruffle, with the movie
            this.silentBuffers = 0;
            this.ahead = 0; // how far Ruffle's schedule is ahead of the context's time, in s
            this.playing = []; // the buffers in the context, Ruffle's two at most
            this.refills = []; // while asleep, the buffers' onended handlers, in turn
            this.timer = 0;
            this.step = 0; // s, one buffer's length
        }
        suspend() {
            this.paused = true;
            this.stopMixing();
            return super.suspend();
        }
        resume() {
            this.paused = false;
            if (!this.asleep)
                return super.resume();
            this.startMixing();
            return Promise.resolve();
        }
        close() {
            this.stopMixing();
            this.refills = [];
            return super.close();
        }
        startMixing() {
            if (this.timer || this.paused || !this.step)
                return;
            this.timer = setInterval(() => {
                const refill = this.refills.shift();
                if (refill)
                    refill.call(null);
            }, this.step * 1000);
        }
        stopMixing() {
            clearInterval(this.timer);
            this.timer = 0;
        }
        sleep() {
            this.asleep = true;
            this.silentBuffers = 0;
            for (const node of this.playing.splice(0)) {
                if (node.onended)
                    this.refills.push(node.onended);
                node.onended = null;
                node.stop();
            }
            super.suspend();
            this.startMixing();
        }
        schedule(node, when) {
            const silent = isSilent(node.buffer);
            this.step = node.buffer.duration;
            let woke = false;
            if (this.asleep) {
                if (silent) {
                    if (node.onended)
                        this.refills.push(node.onended);
                    node.onended = null;
                    return;
                }
                this.asleep = false;
                woke = true;
                this.stopMixing();
                this.ahead = when - this.currentTime;
                if (!this.paused)
                    super.resume();
            }
            this.silentBuffers = silent ? this.silentBuffers + 1 : 0;
            const at = Math.max(when - this.ahead, this.currentTime);
            this.ahead = when - at;
            realStart.call(node, at);
            this.playing.push(node);
            if (this.playing.length > 2)
                this.playing.shift();
            if (woke) {
                // Ruffle is still in this buffer's refill; the other ones follow it.
                const refills = this.refills.splice(0);
                queueMicrotask(() => { for (const refill of refills) refill.call(null); });
            } else if (this.silentBuffers >= silentBuffersToSleep && !this.paused) {
                queueMicrotask(() => { if (!this.asleep) this.sleep(); });
            }
        }
    }
    if (RealAudioContext && realStart) {
        window.AudioContext = SleepingAudioContext;
        AudioBufferSourceNode.prototype.start = function (when, ...rest) {
            if (!(this.context instanceof SleepingAudioContext) || rest.length || !this.buffer)
                return realStart.call(this, when, ...rest);
            this.context.schedule(this, when || 0);
        };
    }
    if (font && fontName) {
        config.fontSources = [font];
        config.defaultFonts = { sans: [fontName], serif: [fontName], typewriter: [fontName] };
    }

    // The host numbers each start of the movie, so that it can tell late reports of an
    // earlier one from those of the movie now playing.
    // Until the web channel tells the page's own, 0 stands for it.
    let generation = 0;
    let bridge = null;
    const unsent = [];
    let reporting = false;
    function report(kind, text) {
        if (reporting) // the web channel's own complaints while it sends one
            return;
        reporting = true;
        try {
            if (bridge)
                bridge.report(generation, kind, String(text));
            else
                unsent.push([generation, kind, String(text)]);
        } finally {
            reporting = false;
        }
    }

    // Ruffle logs through console.log, "%cLEVEL%c origin%c text" and three styles; under
    // logLevel "error" only its errors come. Its panic hook and its own scripts use
    // console.error.
    const consoleLog = console.log;
    console.log = function (...args) {
        consoleLog.apply(console, args);
        const logged = typeof args[0] === "string" && /^%cERROR%c \S*%c ?([\s\S]*)$/.exec(args[0]);
        if (logged)
            report("error", logged[1]);
    };
    const consoleError = console.error;
    console.error = function (...args) {
        consoleError.apply(console, args);
        report("console", args.map(String).join(" "));
    };

    const element = window.RufflePlayer.newest().createPlayer();
    document.body.appendChild(element);
    const ruffle = element.ruffle();
    let started = false;

    // Ruffle sends no event when it panics; it replaces its player with a panic screen,
    // whose details name the error.
    const container = element.shadowRoot && element.shadowRoot.getElementById("container");
    if (container) {
        new MutationObserver(function () {
            const panic = container.querySelector("#panic");
            if (!panic || panic.dataset.reported)
                return;
            panic.dataset.reported = "1";
            const details = panic.querySelector("textarea");
            const info = details ? details.value : "";
            const name = /^Error name: (.*)$/m.exec(info);
            const message = /^Error message: (.*)$/m.exec(info) || /^Error: (.*)$/m.exec(info);
            report("panic", name && message ? name[1] + ": " + message[1]
                                            : message ? message[1] : panic.textContent);
        }).observe(container, { childList: true });
    }

    function markStarted() {
        started = true;
        element.focus();
        if (bridge)
            bridge.movieStarted();
    }

    // Ruffle reports the movie's header as "loadeddata"; its first frame runs on the
    // next ticks of its animation loop, which run before our animation-frame callbacks.
    function watchFirstFrame(ours) {
        let frames = 0;
        function step() {
            if (ours !== generation || started)
                return;
            if (++frames < 3 || !ruffle.isPlaying) {
                requestAnimationFrame(step);
                return;
            }
            markStarted();
        }
        requestAnimationFrame(step);
    }
    element.addEventListener("loadeddata", function () { watchFirstFrame(generation); });
    ruffle.addFSCommandHandler(function (command, args) {
        // A movie may say itself that its first frame has run and its callbacks are there,
        // sooner than the frames above tell.
        if (String(command) === "veradane:ready") {
            if (!started)
                markStarted();
            return true;
        }
        if (bridge)
            bridge.fsCommand(String(command), String(args));
        return true;
    });

    function start() {
        started = false;
        ruffle.load(config).catch(function (error) { report("exception", "Ruffle: " + error); });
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
        restart: function (next) {
            generation = next;
            start();
        },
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

    const channel = new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.bridge;
        const first = bridge.generation;
        if (generation === 0)
            generation = first;
        for (const [ours, kind, text] of unsent.splice(0))
            bridge.report(ours || first, kind, text);
        if (started)
            bridge.movieStarted();
    });
    // The transport outlives the page: an answer to a call of the page before this one, whose
    // renderer ended or which was loaded anew, may come here, where no call waits for it.
    const handleResponse = channel.handleResponse;
    channel.handleResponse = function (message) {
        if (message && Object.prototype.hasOwnProperty.call(message, "id") &&
            typeof channel.execCallbacks[message.id] !== "function")
            return;
        handleResponse(message);
    };
    start();
})();
