// The browser's side of the editor's files (src/web/browser_files.cpp): the file picker, and the
// file calls of the codec on the file chosen there. Each call that waits for the browser starts
// an operation and returns its number at once; the program's event loop runs until the operation
// has settled (dunmarrow_op_state), then takes its value or its error.
//
// Where the browser has the File System Access API, Open keeps the file's handle and Save writes
// into that same file. Where it has not, Open reads the file an <input type=file> gives, and Save
// hands the edited bytes to the browser as a download under the file's name.

addToLibrary({
    // The maps are made when the program starts: the library's values are copied as text.
    $DF__postset: 'DF.ops = new Map(); DF.loaded = new Map(); DF.descriptors = new Map();',
    $DF: {
        ops: null,
        nextOp: 1,
        // The file chosen last in Open, until a load of it has read it through.
        pending: null,
        // The files loaded, by name: { name, handle (or null), file (a File or Blob) }.
        loaded: null,
        descriptors: null,
        nextDescriptor: 3,
        downloads: 0,

        // While the program waits for the browser, the window's element says it is busy
        // (aria-busy), until the program has taken the last answer and gone back to its events.
        busy: function (busy) {
            for (const element of Module['qtContainerElements'] || []) {
                if (busy) {
                    element.setAttribute('aria-busy', 'true');
                } else {
                    element.removeAttribute('aria-busy');
                }
            }
        },

        start: function (work) {
            DF.busy(true);
            const id = DF.nextOp++;
            const op = { state: 0, value: 0, error: null };
            DF.ops.set(id, op);
            Promise.resolve()
                .then(work)
                .then(
                    (value) => {
                        op.value = value;
                        op.state = 1;
                    },
                    (error) => {
                        op.error = error;
                        op.state = -1;
                    },
                );
            return id;
        },

        failure: function (name, message) {
            const error = new Error(message);
            error.name = name;
            return error;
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

        pick: async function (filters) {
            let chosen;
            if (typeof window.showOpenFilePicker === 'function') {
                const types = filters.map(([description, suffix]) => ({
                    description,
                    accept: { 'application/octet-stream': ['.' + suffix] },
                }));
                try {
                    const [handle] = await window.showOpenFilePicker({ types, multiple: false });
                    chosen = { name: handle.name, handle, file: null };
                } catch (error) {
                    if (error.name !== 'AbortError') {
                        console.warn('The file picker failed: ' + error.name + ': ' + error.message);
                    }
                    return '';
                }
            } else {
                const file = await DF.chooseWithInput(filters.map(([, suffix]) => '.' + suffix).join(','));
                if (file === null) {
                    return '';
                }
                chosen = { name: file.name, handle: null, file };
            }
            DF.pending = chosen;
            return chosen.name;
        },

        // The entry a path names: for reading, the file chosen last in Open when it has that
        // name; otherwise the loaded file of that name.
        entry: function (name, forReading) {
            if (forReading && DF.pending !== null && DF.pending.name === name) {
                return DF.pending;
            }
            const entry = DF.loaded.get(name);
            if (entry === undefined) {
                throw DF.failure('NotFoundError', 'no file of that name was chosen');
            }
            return entry;
        },

        open: async function (name, patch) {
            const entry = DF.entry(name, !patch);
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
            DF.descriptors.set(descriptor, {
                entry, file, patch, writable: null, copy: null, readsClean: true, readSome: false,
            });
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
            try {
                const bytes = new Uint8Array(await open.file.slice(offset, offset + length).arrayBuffer());
                HEAPU8.set(bytes, pointer);
                if (bytes.length === 0) {
                    open.readsClean = false;
                } else {
                    open.readSome = true;
                }
                return bytes.length;
            } catch (error) {
                open.readsClean = false;
                throw error;
            }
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
        // writer is closed; without a handle the edited file becomes a download.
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
                DF.downloads++;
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
            // A load reads the record through before it keeps anything: a file that was read
            // without an error or a short read becomes the one Save writes into.
            if (!open.patch && open.entry === DF.pending && open.readSome && open.readsClean) {
                DF.loaded.set(open.entry.name, open.entry);
                DF.pending = null;
            }
            return 0;
        },
    },

    dunmarrow_pick__deps: ['$DF', '$UTF8ToString'],
    dunmarrow_pick: (filtersJson) => DF.start(() => DF.pick(JSON.parse(UTF8ToString(filtersJson)))),

    dunmarrow_open__deps: ['$DF', '$UTF8ToString'],
    dunmarrow_open: (name, patch) => {
        const text = UTF8ToString(name);
        return DF.start(() => DF.open(text, patch !== 0));
    },

    dunmarrow_size__deps: ['$DF'],
    dunmarrow_size: (descriptor) => {
        const open = DF.descriptors.get(descriptor);
        return open === undefined ? -1 : open.file.size;
    },

    dunmarrow_read__deps: ['$DF'],
    dunmarrow_read: (descriptor, pointer, length, offset) =>
        DF.start(() => DF.read(descriptor, pointer, length, offset)),

    dunmarrow_write__deps: ['$DF'],
    dunmarrow_write: (descriptor, pointer, length, offset) => {
        // Copied now: the program's memory may move while the browser writes.
        const bytes = HEAPU8.slice(pointer, pointer + length);
        return DF.start(() => DF.write(descriptor, bytes, offset));
    },

    dunmarrow_flush__deps: ['$DF'],
    dunmarrow_flush: (descriptor) => DF.start(() => DF.flush(descriptor)),

    dunmarrow_close__deps: ['$DF'],
    dunmarrow_close: (descriptor) => DF.start(() => DF.close(descriptor)),

    // 0 while the operation runs, 1 when it gave a value, -1 when it failed.
    dunmarrow_op_state__deps: ['$DF'],
    dunmarrow_op_state: (id) => DF.ops.get(id).state,

    dunmarrow_op_number__deps: ['$DF'],
    dunmarrow_op_number: (id) => Number(DF.ops.get(id).value),

    // The operation's text value (a file's name), to be freed by the caller.
    dunmarrow_op_text__deps: ['$DF', '$stringToNewUTF8'],
    dunmarrow_op_text: (id) => stringToNewUTF8(String(DF.ops.get(id).value)),

    // The name of the browser's error (e.g. NotFoundError), and its message, to be freed.
    dunmarrow_op_error__deps: ['$DF', '$stringToNewUTF8'],
    dunmarrow_op_error: (id) => {
        const error = DF.ops.get(id).error;
        return stringToNewUTF8((error && error.name ? error.name : 'Error') + '\n' + (error && error.message ? error.message : String(error)));
    },

    dunmarrow_op_end__deps: ['$DF'],
    dunmarrow_op_end: (id) => {
        DF.ops.delete(id);
        // The program goes on at once, without the browser's events between: a next call it
        // makes starts before this looks.
        setTimeout(() => DF.busy(DF.ops.size !== 0), 0);
    },

    // Files dragged onto the editor's window: one file is opened as if it had been chosen in
    // Open (with its handle, where the browser gives one, so that Save writes into it); the
    // window refuses anything else, as the desktop's does. A drop while the window waits for a
    // file or for an answer in a message box is refused too.
    dunmarrow_watch_drops__deps: ['$DF', '$stringToNewUTF8', 'free', 'dunmarrow_dropped'],
    dunmarrow_watch_drops: () => {
        const one = (transfer) =>
            transfer.items.length === 1 && transfer.items[0].kind === 'file' && DF.ops.size === 0;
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
                    DF.pending = { name: file.name, handle: chosen, file: chosen === null ? file : null };
                    const name = stringToNewUTF8(file.name);
                    _dunmarrow_dropped(name);
                    _free(name);
                });
            }, true);
        }
    },

    // Tells the page that the program ended (the page says so, outside the window).
    dunmarrow_closed: () => {
        window.dispatchEvent(new CustomEvent('dunmarrow-closed'));
    },
});
