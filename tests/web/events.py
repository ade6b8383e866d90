"""The events a browser has sent that the tests have not taken yet, in the order they came:
what the DevTools client (cdp.py) and the WebDriver BiDi client (bidi.py) share."""

import queue
import time


class Events(queue.Queue):
    def drop(self):
        """Every event waiting now is dropped."""
        while True:
            try:
                self.get_nowait()
            except queue.Empty:
                return

    def next(self, method, timeout, wanted=lambda event: True):
        """The next event of that name for which WANTED is true; the events before it are
        dropped. TimeoutError when none comes within TIMEOUT seconds."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            try:
                event = self.get(timeout=max(left, 0.001))
            except queue.Empty:
                raise TimeoutError(method) from None
            if event['method'] == method and wanted(event):
                return event
