// Keeps host events that arrive while nobody is listening. The host may send
// "open-path" as soon as this window has reported an empty library screen;
// a handler that is being replaced (a re-render, a remount) must not make the
// page drop the file, so events wait here until a consumer takes them.

export type Unlisten = () => void;

export interface EventInbox<T> {
  /** Hands queued and future events to `consumer` until the answer is called. */
  attach(consumer: (value: T) => void): Unlisten;
  /** Events waiting for a consumer. */
  pending(): readonly T[];
  /** Stops listening to the source and drops the queue. */
  close(): void;
}

/** Listens to `source` at once and for good; at most `limit` events wait (the oldest go first). */
export function createEventInbox<T>(source: (deliver: (value: T) => void) => Unlisten, limit = 32): EventInbox<T> {
  const queue: T[] = [];
  let consumer: ((value: T) => void) | null = null;
  const stop = source((value) => {
    if (consumer) consumer(value);
    else {
      queue.push(value);
      if (queue.length > limit) queue.shift();
    }
  });
  return {
    attach(next) {
      consumer = next;
      // Drained one at a time: a consumer may detach while handling one.
      while (consumer === next && queue.length > 0) next(queue.shift() as T);
      return () => {
        if (consumer === next) consumer = null;
      };
    },
    pending: () => queue,
    close() {
      consumer = null;
      queue.length = 0;
      stop();
    },
  };
}
