// The browser's side of the editor's files (src/web/browser_files.cpp): the file picker, the
// files dropped onto the window, and the file calls on them. A call that waits for the browser is
// given a number by the program and answered through _dunmarrow_settled once its promise has
// settled; the page keeps only what the program cannot hold: each file it was given, by number.
//
// Where the browser has the File System Access API, a file comes with its handle and Save writes
// into that same file. Where it has not, Open reads the file an <input type=file> gives, and Save
// hands the edited bytes to the browser as a download under the file's name.

addToLibrary({
    // The maps are made when the program starts: the library's values are copied as text.
    $DF__postset: 'DF.files = new Map(); DF.descriptors = new Map();',
    $DF__deps: ['$stringToNewUTF8', 'free', 'dunmarrow_settled', 'dunmarrow_dropped'],
    $DF: {
        // The files the page was given, by number: { name, handle (or null), file (a File or
        // Blob, or null with a handle) }.
        files: null,
        nextFile: 1,
        descriptors: null,
        nextDescriptor: 3,

        // Answers the program's call with what the work's promise settles with: a number, or
        // { number, text }; or the error's name and message.
        settle: function (call, work) {
            const answer = (ok, number, text) => {
                const pointer = stringToNewUTF8(text);
                try {
                    _dunmarrow_settled(call, ok, number, pointer);
                } finally {
                    _free(pointer);
                }
            };
            Promise.resolve()
                .then(work)
                .then(
                    (value) => typeof value === 'object'
                        ? answer(1, value.number, value.text)
                        : answer(1, Number(value), ''),
                    (error) => answer(0, 0, (error && error.name ? error.name : 'Error') + '\n' +
                        (error && error.message ? error.message : String(error))),
                );
        },

        failure: function (name, message) {
            const error = new Error(message);
            error.name = name;
            return error;
        },

        // Keeps a file the page was given; its number.
        keep: function (name, handle, file) {
            const number = DF.nextFile++;
            DF.files.set(number, { name, handle, file });
            return number;
        },

        // An <input type=file>; resolves to the File chosen, or null when the choice was
        // cancelled.
        chooseWithInput: function (accept) {
            return new Promise((resolve) => {
                const input = document.createElement('input');
                input.type = 'file';
                input.accept = accept;
                input.style.display = 'none';
                const done = (file) => {
                    input.remove();
                    resolve(file);
                };
                input.addEventListener('change', () => done(input.files[0] || null));
                input.addEventListener('cancel', () => done(null));
                document.body.appendChild(input);
                input.click();
            });
        },

        // The file chosen, as { number, text: its name }; no name when the choice was cancelled.
        pick: async function (filters) {
            const none = { number: 0, text: '' };
            if (typeof window.showOpenFilePicker === 'function') {
                const types = filters.map(([description, suffix]) => ({
                    description,
                    accept: { 'application/octet-stream': ['.' + suffix] },
                }));
                try {
                    const [handle] = await window.showOpenFilePicker({ types, multiple: false });
                    return { number: DF.keep(handle.name, handle, null), text: handle.name };
                } catch (error) {
                    if (error.name !== 'AbortError') {
                        console.warn('The file picker failed: ' + error.name + ': ' + error.message);
                    }
                    return none;
                }
            }
            const file = await DF.chooseWithInput(filters.map(([, suffix]) => '.' + suffix).join(','));
            return file === null ? none : { number: DF.keep(file.name, null, file), text: file.name };
        },

        open: async function (number, patch) {
            const entry = DF.files.get(number);
            if (entry === undefined) {
                throw DF.failure('NotFoundError', 'no such file was chosen');
            }
            let file = entry.file;
            if (entry.handle !== null) {
                if (patch) {
                    const options = { mode: 'readwrite' };
                    let permission = await entry.handle.queryPermission(options);
                    if (permission !== 'granted') {
                        permission = await entry.handle.requestPermission(options);
                    }
                    if (permission !== 'granted') {
                        throw DF.failure('NotAllowedError', 'write leave refused');
                    }
                }
                // A snapshot of the file as it is now: a save reads it again.
                file = await entry.handle.getFile();
            }
            const descriptor = DF.nextDescriptor++;
            DF.descriptors.set(descriptor, { entry, file, writable: null, copy: null });
            return descriptor;
        },

        get: function (descriptor) {
            const open = DF.descriptors.get(descriptor);
            if (open === undefined) {
                throw DF.failure('InvalidStateError', 'the file is not open');
            }
            return open;
        },

        read: async function (descriptor, pointer, length, offset) {
            const open = DF.get(descriptor);
            const bytes = new Uint8Array(await open.file.slice(offset, offset + length).arrayBuffer());
            // Into the program's memory as it is now, which may have grown meanwhile.
            HEAPU8.set(bytes, pointer);
            return bytes.length;
        },

        write: async function (descriptor, bytes, offset) {
            const open = DF.get(descriptor);
            if (open.entry.handle !== null) {
                if (open.writable === null) {
                    // Only the bytes written change: the rest of the file is kept as it is.
                    open.writable = await open.entry.handle.createWritable({ keepExistingData: true });
                }
                await open.writable.write({ type: 'write', position: offset, data: bytes });
            } else {
                if (open.copy === null) {
                    open.copy = new Uint8Array(await open.file.arrayBuffer());
                }
                open.copy.set(bytes, offset);
            }
            return bytes.length;
        },

        // Makes what was written the file's content: the browser replaces the file when its
        // writer is closed; without a handle the edited file becomes a download, and what the
        // next save of it reads.
        flush: async function (descriptor) {
            const open = DF.get(descriptor);
            if (open.writable !== null) {
                const writable = open.writable;
                open.writable = null;
                await writable.close();
            } else if (open.copy !== null) {
                const edited = new Blob([open.copy], { type: 'application/octet-stream' });
                open.entry.file = edited;
                open.copy = null;
                const link = document.createElement('a');
                link.href = URL.createObjectURL(edited);
                link.download = open.entry.name;
                link.style.display = 'none';
                document.body.appendChild(link);
                link.click();
                link.remove();
                setTimeout(() => URL.revokeObjectURL(link.href), 60000);
                window.dispatchEvent(new CustomEvent('dunmarrow-download', { detail: open.entry.name }));
            }
            return 0;
        },

        close: async function (descriptor) {
            const open = DF.get(descriptor);
            DF.descriptors.delete(descriptor);
            if (open.writable !== null) {
                await open.writable.close();
            }
            return 0;
        },
    },

    dunmarrow_pick__deps: ['$DF', '$UTF8ToString'],
    dunmarrow_pick: (call, filtersJson) => {
        const filters = JSON.parse(UTF8ToString(filtersJson));
        DF.settle(call, () => DF.pick(filters));
    },

    dunmarrow_open__deps: ['$DF'],
    dunmarrow_open: (call, number, patch) => DF.settle(call, () => DF.open(number, patch !== 0)),

    dunmarrow_size__deps: ['$DF'],
    dunmarrow_size: (descriptor) => {
        const open = DF.descriptors.get(descriptor);
        return open === undefined ? -1 : open.file.size;
    },

    dunmarrow_read__deps: ['$DF'],
    dunmarrow_read: (call, descriptor, pointer, length, offset) =>
        DF.settle(call, () => DF.read(descriptor, pointer, length, offset)),

    dunmarrow_write__deps: ['$DF'],
    dunmarrow_write: (call, descriptor, pointer, length, offset) => {
        // Copied now: the program's memory may move while the browser writes.
        const bytes = HEAPU8.slice(pointer, pointer + length);
        DF.settle(call, () => DF.write(descriptor, bytes, offset));
    },

    dunmarrow_flush__deps: ['$DF'],
    dunmarrow_flush: (call, descriptor) => DF.settle(call, () => DF.flush(descriptor)),

    dunmarrow_close__deps: ['$DF'],
    dunmarrow_close: (call, descriptor) => DF.settle(call, () => DF.close(descriptor)),

    // While the editor waits for the browser, the window's element says it is busy.
    dunmarrow_show_busy: (busy) => {
        for (const element of Module['qtContainerElements'] || []) {
            if (busy) {
                element.setAttribute('aria-busy', 'true');
            } else {
                element.removeAttribute('aria-busy');
            }
        }
    },

    // Files dragged onto the editor's window: one file goes to the window as if it had been
    // chosen in Open (with its handle, where the browser gives one, so that Save writes into it),
    // which takes it or refuses it as the desktop's does. Anything else is refused here.
    dunmarrow_watch_drops__deps: ['$DF', '$stringToNewUTF8', 'free', 'dunmarrow_dropped'],
    dunmarrow_watch_drops: () => {
        const one = (transfer) => transfer.items.length === 1 && transfer.items[0].kind === 'file';
        // A drag of files is the page's from the start, kept from the window's own handling:
        // the window learns of the drop alone. Other drags (text) are left as they are.
        const takesFiles = (event) => {
            if (!event.dataTransfer || !Array.from(event.dataTransfer.types).includes('Files')) {
                return false;
            }
            event.stopPropagation();
            event.preventDefault();
            return true;
        };
        for (const element of Module['qtContainerElements'] || []) {
            const over = (event) => {
                if (takesFiles(event)) {
                    event.dataTransfer.dropEffect = one(event.dataTransfer) ? 'copy' : 'none';
                }
            };
            element.addEventListener('dragenter', over, true);
            element.addEventListener('dragover', over, true);
            element.addEventListener('drop', (event) => {
                if (!takesFiles(event) || !one(event.dataTransfer)) {
                    return;
                }
                const item = event.dataTransfer.items[0];
                const file = item.getAsFile();
                const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
                if (file === null || (entry !== null && !entry.isFile)) {
                    return; // a folder
                }
                // The handle can only be asked for while the drop is being handled.
                const handle = typeof item.getAsFileSystemHandle === 'function'
                    ? item.getAsFileSystemHandle() : Promise.resolve(null);
                handle.catch(() => null).then((chosen) => {
                    if (chosen !== null && chosen.kind !== 'file') {
                        return;
                    }
                    const number = DF.keep(file.name, chosen, chosen === null ? file : null);
                    const name = stringToNewUTF8(file.name);
                    try {
                        _dunmarrow_dropped(number, name);
                    } finally {
                        _free(name);
                    }
                });
            }, true);
        }
    },

    // Tells the page that the program ended (the page says so, outside the window).
    dunmarrow_closed: () => {
        window.dispatchEvent(new CustomEvent('dunmarrow-closed'));
    },
});
