import { describe, expect, it } from "vitest";
import { countLabel, libraryStats, relativeTime, rowDetail, shortPath } from "../format";
import { readLibraryRoute, routeHash } from "../route";
import { entriesIn, searchEntries, sortEntries } from "../search";
import { previewStats } from "@/core/library/preview";
import type { LibraryEntry } from "@/core/library/types";

const NOW = Date.UTC(2026, 5, 15, 12, 0, 0);
const MIN = 60_000;

function entry(over: Partial<LibraryEntry>): LibraryEntry {
  return {
    id: "e", name: "Doc", path: null, handle: null, text: "", preview: "", words: 0, folder: null,
    createdAt: 0, updatedAt: NOW, ...over,
  };
}

describe("relativeTime", () => {
  it.each([
    [59_000, "Just now"],
    [5 * MIN, "5 min ago"],
    [59 * MIN + 59_000, "59 min ago"],
    [61 * MIN, "1 h ago"],
    [23 * 60 * MIN, "23 h ago"],
    [30 * 60 * MIN, "Yesterday"],
    [6 * 24 * 60 * MIN, "6 days ago"],
  ])("%d ms ago reads %s", (ago, text) => {
    expect(relativeTime(NOW - ago, NOW, "en-US")).toBe(text);
  });

  it("a week or more gives a short date; the year only after 365 days", () => {
    const eight = relativeTime(NOW - 8 * 24 * 60 * MIN, NOW, "en-US");
    const old = relativeTime(NOW - 400 * 24 * 60 * MIN, NOW, "en-US");
    expect(eight).toBe("Jun 7");
    expect(old).toBe("May 11, 2025");
  });

  it("a time in the future (another window's clock) is just now", () => {
    expect(relativeTime(NOW + 5 * MIN, NOW)).toBe("Just now");
  });
});

describe("counts and places", () => {
  it("countLabel formats the number for the locale and picks the word", () => {
    expect(countLabel(1, "document", "documents", "en-US")).toBe("1 document");
    expect(countLabel(0, "document", "documents", "en-US")).toBe("0 documents");
    expect(countLabel(12345, "word", "words", "en-US")).toBe("12,345 words");
    expect(countLabel(12345, "word", "words", "de-DE")).toBe("12.345 words");
  });

  it.each([
    ["/Users/ana/Notes/plan.md", undefined, "~/Notes/plan.md"],
    ["/home/ana/Notes/plan.md", undefined, "~/Notes/plan.md"],
    ["/home/ana", undefined, "~"],
    ["/var/home/ana/a.md", "/var/home/ana", "~/a.md"],
    ["/var/home/anabel/a.md", "/var/home/ana", "/var/home/anabel/a.md"],
    ["/root/a.md", "/root/", "~/a.md"],
    ["/srv/share/a.md", undefined, "/srv/share/a.md"],
    ["/homework/a.md", undefined, "/homework/a.md"],
  ])("shortPath(%s, %s) is %s", (path, home, short) => {
    expect(shortPath(path, home)).toBe(short);
  });

  it("a row's detail line names words and place", () => {
    expect(rowDetail(entry({ words: 1, path: "/home/ana/a.md" }), null, "en-US")).toBe("1 word · ~/a.md");
    expect(rowDetail(entry({ words: 2, handle: {} as never }), null, "en-US")).toBe("2 words · File on this computer");
    expect(rowDetail(entry({ words: 1200 }), null, "en-US")).toBe("1,200 words · Kept in this library");
  });

  it("the overview's statistics", () => {
    const docs = [entry({ path: "/a.md", words: 600 }), entry({ words: 300 }), entry({ words: 100 })];
    const folders = [
      { id: "1", name: "Acme", createdAt: 0 },
      { id: "2", name: "Beta", createdAt: 0 },
      { id: "3", name: "Gamma", createdAt: 0 },
    ];
    expect(libraryStats(docs, folders, "en-US")).toEqual({
      documents: "3",
      documentsNote: "1 file on disk · 2 drafts",
      words: "1,000",
      readingTime: "4 min",
      folders: "3",
      foldersNote: "Acme, Beta",
    });
    expect(libraryStats([entry({ words: 114 })], [], "en-US")).toMatchObject({ readingTime: "0 min", foldersNote: "None yet" });
  });
});

describe("library route", () => {
  it.each([
    ["", "overview", null],
    ["#", "overview", null],
    ["#nothing", "overview", null],
    ["#nothing/abc", "overview", null],
    ["#overview", "overview", null],
    ["#documents", "documents", null],
    ["#documents/f1", "documents", "f1"],
    ["#documents/a%20b", "documents", "a b"],
    ["#settings", "settings", null],
    ["#settings/anything", "settings", null],
  ])("%j shows %s (folder %s)", (hash, section, folder) => {
    expect(readLibraryRoute(hash)).toEqual({ section, folder });
  });

  it("writes no fragment for the overview and round-trips folders", () => {
    expect(routeHash({ section: "overview", folder: null })).toBe("");
    expect(routeHash({ section: "settings", folder: null })).toBe("#settings");
    const route = { section: "documents" as const, folder: "a/b c" };
    expect(readLibraryRoute(routeHash(route))).toEqual(route);
  });
});

describe("documents list", () => {
  const a = entry({ id: "a", name: "beta notes", updatedAt: 3, folder: "f" });
  const b = entry({ id: "b", name: "Alpha", updatedAt: 2, preview: "Quarterly PLAN" });
  const c = entry({ id: "c", name: "gamma", updatedAt: 1 });

  it("a folder lists its entries; outside a folder every entry is listed", () => {
    expect(entriesIn([a, b, c], "f").map((e) => e.id)).toEqual(["a"]);
    expect(entriesIn([a, b, c], null).map((e) => e.id)).toEqual(["a", "b", "c"]);
  });

  it("searches names and previews without case, trimmed", () => {
    expect(searchEntries([a, b, c], "  plan ").map((e) => e.id)).toEqual(["b"]);
    expect(searchEntries([a, b, c], "NOTES").map((e) => e.id)).toEqual(["a"]);
    expect(searchEntries([a, b, c], "   ").map((e) => e.id)).toEqual(["a", "b", "c"]);
  });

  it("a word only past the first 1400 characters is not found", () => {
    const text = "x ".repeat(700) + "needle";
    const long = entry({ id: "l", ...previewStats(text) });
    expect(searchEntries([long], "needle")).toEqual([]);
  });

  it("sorts by recency or by name", () => {
    expect(sortEntries([c, a, b], "recent").map((e) => e.id)).toEqual(["a", "b", "c"]);
    expect(sortEntries([c, a, b], "name").map((e) => e.id)).toEqual(["b", "a", "c"]);
  });
});
