import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dismissToast, subscribeToasts, toast, toastError, toastSnapshot } from "../toast";

const messages = () => toastSnapshot().map((t) => t.message);

describe("toasts", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    for (const t of toastSnapshot()) dismissToast(t.id);
  });
  afterEach(() => vi.useRealTimers());

  it("shows at most three; the first one's later removal changes nothing", () => {
    toast("one");
    toast("two");
    toast("three");
    toast("four");
    expect(messages()).toEqual(["two", "three", "four"]);
    const seen: string[][] = [];
    const stop = subscribeToasts(() => seen.push(messages()));
    vi.advanceTimersByTime(3199);
    expect(seen).toEqual([]);
    vi.advanceTimersByTime(1); // timers of "one" to "four" fire; "one" is already gone
    expect(messages()).toEqual([]);
    expect(seen).toEqual([["three", "four"], ["four"], []]);
    stop();
  });

  it("keeps an error 6000 ms and an ok toast 3200 ms, each from its own creation", () => {
    toastError(new Error("Disk full"));
    vi.advanceTimersByTime(1000);
    toast("Saved");
    vi.advanceTimersByTime(3199);
    expect(messages()).toEqual(["Disk full", "Saved"]);
    vi.advanceTimersByTime(1);
    expect(messages()).toEqual(["Disk full"]);
    vi.advanceTimersByTime(1799);
    expect(messages()).toEqual(["Disk full"]);
    vi.advanceTimersByTime(1);
    expect(messages()).toEqual([]);
  });

  it.each([
    ["a host failure (plain text)", "No such file (os error 2)", "Something went wrong."],
    ["an error object", new Error("Disk full"), "Disk full"],
    ["nothing", undefined, "Something went wrong."],
  ])("toastError with %s", (_name, error, shown) => {
    toastError(error);
    const last = toastSnapshot().at(-1)!;
    expect(last.message).toBe(shown);
    expect(last.tone).toBe("error");
  });

  it("numbers toasts upwards", () => {
    const a = toast("a");
    const b = toast("b");
    expect(b).toBe(a + 1);
  });
});
