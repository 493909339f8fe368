// SPDX-License-Identifier: Apache-2.0
"use strict";
// Ruffle draws the whole stage anew at every frame of the movie, whether anything on it moved
// or not: twelve times a second at the menu. Each of those frames is rasterized by the page,
// composited by Chromium and copied into the window, a whole screen every time. Here the 2D
// context of the canvas that Ruffle shows records each frame's drawing until the frame is done
// (the end of the task that drew it); a frame that repeats the two before it call for call,
// and paints the whole canvas before anything else, leaves the pixels as they are and only
// brings the context's state along; any other is drawn as recorded. Anything the recording does not know (images, pixel data, reading the
// context back) draws the frame at once and leaves the rest of it unrecorded.
(function () {
    const realGetContext = HTMLCanvasElement.prototype.getContext;
    const Context = window.CanvasRenderingContext2D;
    if (!realGetContext || !Context || !window.Proxy)
        return;

    // Calls that draw, and calls that only change the state (the path among it).
    const drawing = new Set(["fill", "fillRect", "clearRect", "stroke", "fillText", "strokeText"]);
    const pathCalls = new Set(["beginPath", "moveTo", "lineTo", "bezierCurveTo",
                               "quadraticCurveTo", "closePath", "rect", "arc", "arcTo",
                               "ellipse"]);
    const stateCalls = new Set(["setTransform", "transform", "resetTransform", "translate",
                                "scale", "rotate", "save", "restore", "clip"]);
    const stateProperties = new Set(["fillStyle", "strokeStyle", "globalAlpha",
                                     "globalCompositeOperation", "filter", "lineWidth",
                                     "lineCap", "lineJoin", "miterLimit", "lineDashOffset",
                                     "imageSmoothingEnabled", "imageSmoothingQuality", "font",
                                     "textAlign", "textBaseline", "direction", "shadowBlur",
                                     "shadowColor", "shadowOffsetX", "shadowOffsetY"]);

    // A recorded value is compared by value, or by identity and version for a gradient, and a
    // path by how it was made: Ruffle makes the paths of its masks anew at every frame.
    const longestRecipe = 512;
    const RealPath2D = window.Path2D;
    let pathKey = function () { return null; };
    const versions = new WeakMap();
    const ids = new WeakMap();
    let lastId = 0;
    function idOf(object) {
        if (!ids.has(object))
            ids.set(object, ++lastId);
        return ids.get(object);
    }
    function changed(object) {
        versions.set(object, (versions.get(object) || 0) + 1);
    }
    if (RealPath2D) {
        const recipes = new WeakMap();
        const Path = class Path2D extends RealPath2D {
            constructor(...args) {
                super(...args);
                const from = args[0];
                recipes.set(this, from === undefined ? ""
                                : typeof from === "string"
                                ? (from.length > longestRecipe ? null : "s" + from)
                                : recipes.has(from) ? recipes.get(from) : null);
            }
        };
        for (const name of ["addPath", ...pathCalls]) {
            const real = RealPath2D.prototype[name];
            if (typeof real !== "function")
                continue;
            Path.prototype[name] = function (...args) {
                let recipe = recipes.get(this);
                if (recipe !== null && recipe !== undefined) {
                    const parts = [];
                    for (const arg of args) {
                        if (typeof arg === "number" || typeof arg === "boolean")
                            parts.push(arg);
                        else if (arg instanceof RealPath2D)
                            parts.push("#" + idOf(arg) + "." + (versions.get(arg) || 0));
                        else if (arg && typeof arg.a === "number" && name === "addPath")
                            parts.push([arg.a, arg.b, arg.c, arg.d, arg.e, arg.f].join(" "));
                        else
                            parts.push(null);
                    }
                    recipe = parts.includes(null) ? null : recipe + name + parts.join(",") + ";";
                    recipes.set(this, recipe !== null && recipe.length > longestRecipe ? null : recipe);
                }
                changed(this);
                return real.apply(this, args);
            };
        }
        window.Path2D = Path;
        pathKey = function (path) {
            const recipe = recipes.get(path);
            return typeof recipe === "string" ? "p" + recipe : null;
        };
    }
    if (window.CanvasGradient) {
        const real = CanvasGradient.prototype.addColorStop;
        CanvasGradient.prototype.addColorStop = function (...args) {
            changed(this);
            return real.apply(this, args);
        };
    }
    function recordable(value) {
        return value === null || typeof value !== "object" ||
               (RealPath2D && value instanceof RealPath2D) ||
               (window.CanvasGradient && value instanceof CanvasGradient);
    }
    // What a call is compared by: its name, and each value or what stands for it.
    function callKeys(name, args) {
        const keys = [name];
        for (const arg of args) {
            if (arg === null || typeof arg !== "object") {
                keys.push(arg);
                continue;
            }
            const key = RealPath2D && arg instanceof RealPath2D ? pathKey(arg) : null;
            if (key !== null) {
                keys.push(key);
            } else {
                keys.push(arg);
                keys.push(versions.get(arg) || 0);
            }
        }
        return keys;
    }

    function sameCalls(a, b) {
        if (!a || a.length !== b.length)
            return false;
        for (let i = 0; i < a.length; ++i) {
            const x = a[i].keys, y = b[i].keys;
            if (x.length !== y.length)
                return false;
            for (let j = 0; j < x.length; ++j) {
                if (!Object.is(x[j], y[j]))
                    return false;
            }
        }
        return true;
    }

    function isPath(value) {
        return Boolean(RealPath2D) && value instanceof RealPath2D;
    }

    function isIdentity(m) {
        return m.a === 1 && m.b === 0 && m.c === 0 && m.d === 1 && m.e === 0 && m.f === 0;
    }

    // Whether a frame of these calls, begun in the context's present state, gives the same
    // pixels whatever the canvas held before: it fills or clears the whole canvas before it
    // draws anything else, and it leaves no save or clip open.
    function paintsEverything(calls, context) {
        const canvas = context.canvas;
        let identity = isIdentity(context.getTransform());
        let alpha = context.globalAlpha;
        let composite = context.globalCompositeOperation;
        let style = context.fillStyle;
        let depth = 0, painted = false;
        for (const call of calls) {
            const name = call.name, args = call.args;
            if (name === "save") {
                ++depth;
            } else if (name === "restore") {
                if (--depth < 0)
                    return false;
            } else if (name === "clip") {
                if (depth === 0 || !painted || !isPath(args[0]))
                    return false;
            } else if ((name === "fill" || name === "stroke") && !isPath(args[0])) {
                return false; // the current path, which a frame before may have left
            } else if (painted) {
                continue;
            } else if (name === "setTransform") {
                identity = args.length === 6 && isIdentity({a: args[0], b: args[1], c: args[2],
                                                            d: args[3], e: args[4], f: args[5]});
            } else if (name === "resetTransform") {
                identity = true;
            } else if (name === "transform" || name === "translate" || name === "scale" ||
                       name === "rotate") {
                identity = false;
            } else if (name === "=globalAlpha") {
                alpha = args[0];
            } else if (name === "=globalCompositeOperation") {
                composite = args[0];
            } else if (name === "=fillStyle") {
                style = args[0];
            } else if (drawing.has(name)) {
                const whole = args.length === 4 && args[0] <= 0 && args[1] <= 0 &&
                              args[0] + args[2] >= canvas.width &&
                              args[1] + args[3] >= canvas.height;
                if (!whole || !identity || depth !== 0)
                    return false;
                const covers = composite === "copy" ||
                               (name === "fillRect" && composite === "source-over" &&
                                alpha === 1 && typeof style === "string" &&
                                isOpaqueColour(style)) ||
                               (name === "clearRect" && composite === "source-over");
                if (!covers)
                    return false;
                painted = true;
            }
        }
        return painted && depth === 0;
    }

    const probe = document.createElement("canvas").getContext("2d");
    function isOpaqueColour(text) {
        probe.fillStyle = "#000";
        probe.fillStyle = text;
        return /^#[0-9a-f]{6}$/.test(probe.fillStyle);
    }

    // The state a frame leaves: its calls at the outer level, and the path calls everywhere.
    function replayState(context, calls) {
        let depth = 0;
        for (const call of calls) {
            if (call.name === "save")
                ++depth;
            else if (call.name === "restore")
                --depth;
            else if (pathCalls.has(call.name) || (depth === 0 && !drawing.has(call.name)))
                apply(context, call);
        }
    }

    // A call that throws when drawn later draws nothing, as it would have at once.
    function apply(context, call) {
        try {
            if (call.name.startsWith("="))
                context[call.name.slice(1)] = call.args[0];
            else
                context[call.name](...call.args);
        } catch (error) {
        }
    }

    function wrap(context) {
        const canvas = context.canvas;
        let calls = [];
        let previous = null;
        let previousSize = "";
        let repeats = 0;
        let pending = false;
        let atOnce = false; // for the rest of this frame

        function shown() {
            const root = canvas.getRootNode();
            return root !== document && root.host && root.host.localName === "ruffle-player";
        }
        function drawNow() {
            for (const call of calls)
                apply(context, call);
            calls = [];
            previous = null;
            repeats = 0;
            atOnce = true;
        }
        // What the recording does not know may read or change the state: the frame is drawn
        // at once, in order, and the next one is compared with none.
        function unrecorded() {
            if (pending && !atOnce)
                drawNow();
            previous = null;
            repeats = 0;
        }
        function endFrame() {
            pending = false;
            if (atOnce) {
                atOnce = false;
                return;
            }
            // Two frames alike in a row began in the same state: the third alike gives the
            // same pixels again.
            const size = canvas.width + "x" + canvas.height;
            repeats = size === previousSize && sameCalls(previous, calls) ? repeats + 1 : 0;
            if (repeats >= 2 && paintsEverything(calls, context)) {
                replayState(context, calls);
            } else {
                for (const call of calls)
                    apply(context, call);
            }
            previous = calls;
            previousSize = size;
            calls = [];
        }
        function record(name, args) {
            if (!pending) {
                if (!shown()) {
                    apply(context, {name: name, args: args});
                    return true;
                }
                pending = true;
                queueMicrotask(endFrame);
            }
            if (atOnce) {
                apply(context, {name: name, args: args});
                return true;
            }
            for (const arg of args) {
                if (!recordable(arg)) {
                    drawNow();
                    apply(context, {name: name, args: args});
                    return true;
                }
            }
            calls.push({name: name, args: args, keys: callKeys(name, args)});
            return true;
        }

        const methods = new Map();
        return new Proxy(context, {
            get(target, property) {
                const value = Reflect.get(target, property, target);
                if (typeof value !== "function") {
                    if (property !== "canvas")
                        unrecorded();
                    return value;
                }
                let method = methods.get(property);
                if (!method) {
                    const known = drawing.has(property) || pathCalls.has(property) ||
                                  stateCalls.has(property);
                    method = known ? function (...args) { record(property, args); }
                                   : function (...args) {
                                         unrecorded();
                                         return value.apply(target, args);
                                     };
                    methods.set(property, method);
                }
                return method;
            },
            set(target, property, value) {
                if (stateProperties.has(property))
                    return record("=" + property, [value]);
                unrecorded();
                return Reflect.set(target, property, value, target);
            },
        });
    }

    const wrapped = new WeakMap();
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        const context = realGetContext.call(this, type, ...rest);
        if (type !== "2d" || !(context instanceof Context))
            return context;
        let proxy = wrapped.get(context);
        if (!proxy) {
            proxy = wrap(context);
            wrapped.set(context, proxy);
        }
        return proxy;
    };
})();
