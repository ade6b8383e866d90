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

    let downloadSaid = false;
    window.addEventListener('dunmarrow-download', (event) => {
        if (!downloadSaid) {
            downloadSaid = true;
            say('This browser saves by downloading: the downloaded file "' + event.detail +
                '" replaces your old character file.');
        }
    });
    const closed = () => {
        screen.remove();
        say('The editor was closed. Reload the page to start it again.');
    };
    window.addEventListener('dunmarrow-closed', closed);

    qtLoad({
        qt: {
            containerElements: [screen],
            entryFunction: window.dunmarrow_editor_entry,
            onExit: closed,
        },
    }).catch((error) => say('The editor could not be started: ' + error));
})();
