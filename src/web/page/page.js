// Starts the editor in the page and says, in one line outside its window, what the player must
// know: that the browser cannot run it, that a Save was handed over as a download, or that the
// editor was closed.
(function () {
    'use strict';
    const screen = document.getElementById('screen');
    const note = document.getElementById('note');
    const say = (text) => {
        note.textContent = text;
        note.hidden = false;
    };

    if (typeof WebAssembly !== 'object') {
        say('The editor needs WebAssembly, which this browser does not run.');
        return;
    }

    // Each Save that this browser can only hand over as a download says which file it was: the
    // browser puts it among its downloads (renamed, e.g. "hero(1).tpw", when a file of that name
    // is there already), and the player has to move it over the old one.
    window.addEventListener('dunmarrow-download', (event) => {
        say('The character was downloaded as "' + event.detail + '". To keep it, put the ' +
            'downloaded file (the browser may have changed its name) in place of your old ' +
            'character file.');
    });
    const closed = () => {
        screen.remove();
        say('The editor was closed. Reload the page to start it again.');
    };
    window.addEventListener('dunmarrow-closed', closed);

    qtLoad({
        qt: {
            containerElements: [screen],
            entryFunction: window.@DUNMARROW_WEB_ENTRY@,
            // Fetched and compiled since the page began to load (start.js).
            module: window.dunmarrowProgram,
            onExit: closed,
        },
    }).catch((error) => say('The editor could not be started: ' + error));
})();
