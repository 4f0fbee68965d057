import { afterEach, describe, expect, it } from "vitest";
import { SCREEN_FACES, screenFacesReady, resetScreenFaces } from "../screen-faces";

function fakeFonts() {
  const asked: string[] = [];
  const pending = new Map<string, { resolve: () => void; reject: (e: Error) => void }>();
  return {
    asked,
    settle(face: string, ok: boolean) {
      const p = pending.get(face)!;
      if (ok) p.resolve();
      else p.reject(new Error("network"));
    },
    load(face: string) {
      asked.push(face);
      return new Promise<FontFace[]>((resolve, reject) => pending.set(face, { resolve: () => resolve([]), reject }));
    },
  };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

afterEach(() => resetScreenFaces());

describe("screen faces", () => {
  it("asks for each face once per page and settles only when every face has, a failed one included", async () => {
    const fonts = fakeFonts();
    let settled = false;
    const ready = screenFacesReady(fonts);
    void ready.then(() => (settled = true));
    expect(screenFacesReady(fonts)).toBe(ready);
    expect(fonts.asked).toEqual([...SCREEN_FACES]);
    const [first, ...rest] = SCREEN_FACES;
    fonts.settle(first, false);
    for (const face of rest.slice(0, -1)) fonts.settle(face, true);
    await flush();
    expect(settled).toBe(false);
    fonts.settle(rest.at(-1)!, true);
    await flush();
    expect(settled).toBe(true);
  });

  it("does not wait where the page has no font set", async () => {
    await expect(screenFacesReady(undefined)).resolves.toBeUndefined();
  });
});
