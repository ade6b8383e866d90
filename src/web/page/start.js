// Fetches and compiles the program from the moment the page starts to load, while the loader and
// the rest of the page arrive: page.js hands the compiled program to the loader, which then asks
// for it no more. A host that sends the program as another type than application/wasm, which a
// browser will not compile while it arrives, has it asked for again and compiled from its bytes.
(function () {
    'use strict';
    if (typeof WebAssembly !== 'object') {
        return;
    }
    const program = '@DUNMARROW_PACKAGE@.wasm';
    const fromBytes = () => fetch(program)
        .then((response) => {
            if (!response.ok) {
                throw new Error(program + ': ' + response.status + ' ' + response.statusText);
            }
            return response.arrayBuffer();
        })
        .then((bytes) => WebAssembly.compile(bytes));
    const compiled = typeof WebAssembly.compileStreaming === 'function'
        ? WebAssembly.compileStreaming(fetch(program)).catch(fromBytes)
        : fromBytes();
    // Settled here too, so that a failure is not reported as unhandled before page.js takes it.
    compiled.catch(() => {});
    window.dunmarrowProgram = compiled;
})();
