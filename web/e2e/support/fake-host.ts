// A stand-in for the desktop host's injected object, installed before any
// page script runs. It records every call and lets a test deliver events,
// so the page's desktop branch can be driven in Chromium.

export interface FakeHostOptions {
  files?: Record<string, string>;
  pending?: string | null;
  confirm?: boolean;
  /**
   * As the desktop's bridge: the pending path and its text are asked for as
   * the page starts (recorded as "early take_pending_path" and "early read_file").
   */
  early?: boolean;
  /** Deliver "open-path" with this path the moment the first blank window state arrives. */
  openOnFirstBlankReport?: string | null;
  /** The save dialog's answer for an export, as a folder: the file is "export." and the extension. */
  exportFolder?: string;
  /** The system the host says it runs on (the desktop's bridge says "linux"). */
  platform?: string;
}

export function installFakeHost(options: FakeHostOptions): void {
  type Handler = (payload: unknown) => void;
  const files = { ...(options.files ?? {}) };
  // As on a disk: a file's time is the one its last write gave it, so the
  // page's disk watch never takes its own save for another program's.
  const mtimes: Record<string, number> = {};
  const calls: unknown[][] = [];
  // Byte files the page wrote: path → length.
  const written: Record<string, number> = {};
  const listeners = new Map<string, Set<Handler>>();
  let pending = options.pending ?? null;
  let sentOpen = false;
  const state = { confirm: options.confirm ?? false };
  // As the desktop host: a menu command chosen before the page listens for
  // commands waits for it (the page listens once its start document is in).
  const held: unknown[] = [];
  const deliver = (event: string, payload: unknown): boolean => {
    const set = listeners.get(event);
    if (!set || set.size === 0) {
      if (event === "menu") held.push(payload);
      return false;
    }
    for (const h of [...set]) h(payload);
    return true;
  };
  const host = {
    invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
      calls.push([cmd, JSON.parse(JSON.stringify(args))]);
      switch (cmd) {
        case "take_pending_path": {
          const p = pending;
          pending = null;
          return p;
        }
        case "set_window_state":
          if (options.openOnFirstBlankReport && args.blank === true && !sentOpen) {
            sentOpen = true;
            // As the host may: the path follows the report at once.
            calls.push(["delivered open-path", deliver("open-path", options.openOnFirstBlankReport)]);
          }
          return null;
        case "read_file": {
          const text = files[String(args.path)];
          if (text === undefined) throw "No such file or directory (os error 2)";
          return { text, mtime: mtimes[String(args.path)] ?? 1000 };
        }
        case "file_mtime":
          return mtimes[String(args.path)] ?? 1000;
        case "write_file":
          files[String(args.path)] = String(args.text);
          mtimes[String(args.path)] = 2000;
          return 2000;
        case "write_bytes":
          written[String(args.path)] = (args.bytes as number[]).length;
          return null;
        case "shell:dialog.save": {
          const filters = args.filters as { extensions: string[] }[] | undefined;
          return options.exportFolder ? `${options.exportFolder}/export.${filters?.[0]?.extensions[0] ?? "out"}` : null;
        }
        case "shell:window.label":
          return "main";
        case "shell:dialog.confirm":
          return state.confirm;
        case "shell:path.resolve_directory":
          return "/home/tester";
        default:
          return null;
      }
    },
    listen: (event: string, handler: Handler) => {
      calls.push(["listen", event]);
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      set.add(handler);
      if (event === "menu" && held.length > 0) {
        const waiting = held.splice(0);
        setTimeout(() => waiting.forEach((p) => deliver("menu", p)));
      }
      return () => {
        set.delete(handler);
      };
    },
    emit: async (event: string, payload: unknown) => {
      calls.push(["emit", event, payload]);
    },
    convertFileSrc: (path: string) => "tolvane-asset://localhost/" + encodeURIComponent(path),
  };
  if (options.platform !== undefined) Object.assign(host, { platform: options.platform });
  if (options.early) {
    const expected = pending !== null;
    let startDocument: Promise<{ path: string; read: Promise<unknown> } | null> | null = (async () => {
      calls.push(["early take_pending_path"]);
      const path = pending;
      pending = null;
      if (!path) return null;
      calls.push(["early read_file", path]);
      const text = files[path];
      const read = text === undefined ? Promise.reject("No such file or directory (os error 2)") : Promise.resolve({ text, mtime: 1000 });
      read.catch(() => undefined);
      return { path, read };
    })();
    Object.assign(host, {
      startDocumentExpected: () => expected,
      takeStartDocument: () => {
        const answer = startDocument;
        startDocument = null;
        return answer;
      },
    });
  }
  Object.defineProperty(window, "__tolvaneHost", { value: host });
  Object.defineProperty(window, "__fakeHost", {
    value: { calls, deliver, files, written, state, listening: (e: string) => (listeners.get(e)?.size ?? 0) > 0 },
  });
}

declare global {
  interface Window {
    __fakeHost: {
      calls: unknown[][];
      deliver(event: string, payload: unknown): boolean;
      files: Record<string, string>;
      written: Record<string, number>;
      state: { confirm: boolean };
      listening(event: string): boolean;
    };
  }
}
