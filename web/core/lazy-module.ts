// A module loaded on demand, and the hook that renders with it once it is
// there. Unlike React.lazy there is no Suspense boundary: a module that has
// already arrived (loaded ahead while the page idled) is used in the same
// render, with no fallback frame and no delayed reveal.
import { useEffect, useState } from "react";

export interface LazyModule<T> {
  /** Starts loading (once; again after a failure); settles with the module. */
  load(): Promise<T>;
  /** The module when it has arrived, else null. */
  current(): T | null;
}

export function lazyModule<T>(importer: () => Promise<T>): LazyModule<T> {
  let value: T | null = null;
  let pending: Promise<T> | null = null;
  return {
    load() {
      pending ??= importer().then(
        (m) => (value = m),
        (error: unknown) => {
          pending = null;
          throw error;
        },
      );
      return pending;
    },
    current: () => value,
  };
}

/** The module once it has arrived; while `wanted`, asks for it. */
export function useLazyModule<T>(mod: LazyModule<T>, wanted = true): T | null {
  const [value, setValue] = useState<{ m: T } | null>(() => {
    const m = mod.current();
    return m === null ? null : { m };
  });
  useEffect(() => {
    if (value || !wanted) return;
    let live = true;
    mod.load().then(
      (m) => live && setValue({ m }),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [mod, value, wanted]);
  return value ? value.m : mod.current();
}
