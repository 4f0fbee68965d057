import { describe, expect, it } from "vitest";
import { buildImageText, cleanDescription, isImageText, parseImageText } from "@/editor/image-text";

describe("image text", () => {
  it.each([
    ["![A cat](cat.png)", { description: "A cat", address: "cat.png", title: null }],
    ['![A](<a.png> "T")', { description: "A", address: "a.png", title: "T" }],
    ["![A](<my pic (1).png>)", { description: "A", address: "my pic (1).png", title: null }],
    ["not an image", { description: "", address: "", title: null }],
  ])("reads %j", (text, want) => {
    expect(parseImageText(text)).toEqual(want);
  });

  it.each([
    [{ description: "A", address: "a.png", title: null }, "![A](a.png)"],
    [{ description: "A", address: "my pic.png", title: "T" }, '![A](<my pic.png> "T")'],
    [{ description: "", address: "x(1).png", title: null }, "![](<x(1).png>)"],
  ])("writes %j", (fields, want) => {
    expect(buildImageText(fields)).toBe(want);
    // What is written opens in the image editor again with the same fields.
    expect(isImageText(want)).toBe(true);
    expect(parseImageText(want)).toEqual(fields);
  });

  it("drops brackets typed into the description", () => {
    expect(cleanDescription("a [b] c")).toBe("a b c");
  });
});
