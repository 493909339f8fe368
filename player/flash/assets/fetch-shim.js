// SPDX-License-Identifier: Apache-2.0
"use strict";
// Ruffle's instance builder keeps its own copy of the fonts in the page's WebAssembly
// memory after each start of a movie, until the garbage collector finalizes it, which a page
// with little JavaScript garbage seldom does; and that memory never shrinks. Its build takes
// a copy of everything it needs, so the builder is freed once the build has run. The class is
// found where wasm-bindgen registers each new builder for finalization.
(function () {
    const Registry = window.FinalizationRegistry;
    if (!Registry)
        return;
    const register = Registry.prototype.register;
    const seen = new WeakSet();
    Registry.prototype.register = function (target, held, token) {
        const proto = target !== null && typeof target === "object" ? Object.getPrototypeOf(target)
                                                                      : null;
        if (proto && !seen.has(proto)) {
            seen.add(proto);
            const build = proto.build;
            if (typeof build === "function" && typeof proto.addFont === "function" &&
                typeof proto.free === "function") {
                proto.build = function (...args) {
                    const built = build.apply(this, args);
                    const builder = this;
                    // Once the build has run: until then it borrows the builder.
                    const free = function () {
                        if (builder.__wbg_ptr !== 0)
                            builder.free();
                    };
                    Promise.resolve(built).then(free, free);
                    return built;
                };
            }
        }
        return register.call(this, target, held, token);
    };
})();

// Qt 6.4 keeps fetch() away from custom schemes, and Ruffle fetches its .wasm files, the
// font and the movies. For our own URLs, fetch goes through XMLHttpRequest instead.
(function () {
    const query = new URLSearchParams(location.search);
    if (query.get("fetch") === "native")
        return;
    const nativeFetch = window.fetch ? window.fetch.bind(window) : null;
    function load(href) {
        return new Promise(function (resolve, reject) {
            const xhr = new XMLHttpRequest();
            xhr.open("GET", href);
            xhr.responseType = "arraybuffer";
            xhr.onload = function () {
                resolve({ status: xhr.status || 200, statusText: xhr.statusText,
                          headers: xhr.getAllResponseHeaders(), body: xhr.response });
            };
            xhr.onerror = function () { reject(new TypeError("Failed to fetch " + href)); };
            xhr.send();
        });
    }
    function respond(href, answer) {
        const headers = new Headers();
        for (const line of answer.headers.trim().split(/[\r\n]+/)) {
            const colon = line.indexOf(":");
            if (colon > 0)
                headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
        }
        // A Response made of the bytes copies them, which held the page's thread for all of
        // Ruffle's WebAssembly; a stream of them hands over the bytes XHR got.
        const bytes = answer.body;
        const body = bytes && bytes.byteLength
            ? new ReadableStream({ start(controller) {
                controller.enqueue(new Uint8Array(bytes));
                controller.close();
            } })
            : bytes;
        const response = new Response(body, { status: answer.status,
                                               statusText: answer.statusText, headers });
        Object.defineProperty(response, "url", { value: href });
        return response;
    }
    // The font is asked for at every (re)start of the movie. It is on its way while Ruffle
    // compiles its WebAssembly, and it is kept.
    const kept = new Map();
    const font = query.get("font");
    if (font)
        kept.set(new URL(font, location.href).href, load(new URL(font, location.href).href));
    // So is the page's movie once it came: a restart of it waited for its request more than
    // for anything else but Ruffle's own start. Its address stays the one asked for, so the
    // movie's relative URLs resolve as before.
    const movie = query.get("movie");
    const movieHref = movie ? new URL(movie, location.href).href : null;
    let keptMovie = null;
    window.fetch = function (input, init) {
        const request = input instanceof Request ? input : null;
        const url = new URL(request ? request.url : String(input), location.href);
        if (url.protocol !== location.protocol)
            return nativeFetch ? nativeFetch(input, init)
                               : Promise.reject(new TypeError("fetch is not available"));
        const method = ((init && init.method) || (request && request.method) || "GET").toUpperCase();
        if (method !== "GET")
            return Promise.reject(new TypeError("Only GET reaches " + url.href));
        const keptAnswer = kept.get(url.href);
        if (keptAnswer) {
            // Ruffle copies the font into its own memory. A copy at every restart waited for
            // the garbage collector, which seldom came: it hands over the kept one.
            return keptAnswer.then(function (loaded) {
                const response = respond(url.href, Object.assign({}, loaded, { body: null }));
                response.arrayBuffer = function () { return Promise.resolve(loaded.body); };
                return response;
            });
        }
        if (url.href === movieHref) {
            // A Response holds a copy of the bytes it is made of; the kept ones stay whole.
            if (!keptMovie) {
                const answer = load(url.href);
                answer.then(function (loaded) {
                    if (loaded.status >= 200 && loaded.status < 300 && loaded.body)
                        keptMovie = answer;
                }, function () {});
                return answer.then(function (loaded) { return respond(url.href, loaded); });
            }
            return keptMovie.then(function (loaded) { return respond(url.href, loaded); });
        }
        return load(url.href).then(function (loaded) { return respond(url.href, loaded); });
    };
})();
