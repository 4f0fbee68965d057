import { describe, expect, it } from "vitest";
import fc from "fast-check";
import {
  bareUrl,
  cutUnits,
  decodeEntities,
  isFramable,
  linkHost,
  metaText,
  parseLinkMeta,
  readAttributes,
  resolveHttpUrl,
  scanHeadTags,
} from "../meta-parse";

const PAGE = "https://www.example.com/blog/post";

function head(inner: string): string {
  return `<!doctype html><html><head>${inner}</head><body><meta property="og:title" content="Body"></body></html>`;
}

describe("decodeEntities and metaText", () => {
  it.each([
    ["AT&amp;T &AMP; &Amp;", "AT&T & &"],
    ["it&#39;s &#x27;it&#X27;", "it's 'it'"],
    ["&copy; stays, &#0; stays, &#1114112; stays", "&copy; stays, &#0; stays, &#1114112; stays"],
    ["&lt;b&gt; &quot;q&quot; &apos;", '<b> "q" \''],
    ["&#128512; &#x1F600;", "\u{1F600} \u{1F600}"],
    ["&amp;amp;", "&amp;"],
  ])("decodes %j", (input, expected) => {
    expect(decodeEntities(input)).toBe(expected);
  });

  it("folds white space after decoding, trims, and answers null for nothing", () => {
    expect(metaText("  a&nbsp;&nbsp; b\n\tc  ", 100)).toBe("a b c");
    expect(metaText("   \n ", 100)).toBeNull();
    expect(metaText(null, 100)).toBeNull();
    expect(metaText("&nbsp;", 100)).toBeNull();
  });

  it("cuts on UTF-16 units without leaving half a surrogate pair", () => {
    expect(metaText("x".repeat(450), 400)).toHaveLength(400);
    const emoji = "ab\u{1F600}cd"; // a b \uD83D \uDE00 c d
    expect(cutUnits(emoji, 3)).toBe("ab");
    expect(cutUnits(emoji, 4)).toBe("ab\u{1F600}");
    expect(cutUnits(emoji, 2)).toBe("ab");
    const title = "\u{1F600}".repeat(150); // 300 units
    const cut = metaText(title, 200)!;
    expect(cut).toHaveLength(200);
    expect(cut.isWellFormed()).toBe(true);
    expect(metaText("a" + "\u{1F600}".repeat(150), 200)!).toHaveLength(199);
  });
});

describe("resolveHttpUrl", () => {
  it.each([
    ["/img/a.png", "https://www.example.com/img/a.png"],
    ["pic.jpg", "https://www.example.com/blog/pic.jpg"],
    ["//cdn.example.net/x.png", "https://cdn.example.net/x.png"],
    ["  https://a.example/x?a=1&amp;b=2  ", "https://a.example/x?a=1&b=2"],
    ["HTTP://A.Example/Y", "http://a.example/Y"],
    ["data:image/png;base64,AAAA", null],
    ["javascript:alert(1)", null],
    ["java&#115;cript:alert(1)", null],
    ["file:///etc/passwd", null],
    ["http://[bad", null],
    ["", null],
    [null, null],
  ])("%j → %j", (href, expected) => {
    expect(resolveHttpUrl(href, PAGE)).toBe(expected);
  });
});

describe("parseLinkMeta", () => {
  it("reads the open-graph record, site and icon, and ignores what follows the head", () => {
    const meta = parseLinkMeta(
      head(`
        <meta charset="utf-8">
        <title>Fallback</title>
        <meta property="og:title" content="Caf\u00e9 &amp; Cr\u00e8me — ünïcødé">
        <META NAME="Description" CONTENT='One > two "quoted"'>
        <meta property="og:site_name" content="Example&nbsp;Blog">
        <meta property="og:image" content="../images/hero.png">
        <link rel="icon" href="/favicon-32.png" sizes="32x32">`),
      PAGE,
    );
    expect(meta).toEqual({
      url: PAGE,
      title: "Café & Crème — ünïcødé",
      description: 'One > two "quoted"',
      image: "https://www.example.com/images/hero.png",
      site: "Example Blog",
      icon: "https://www.example.com/favicon-32.png",
    });
    expect(Object.keys(meta)).toEqual(["url", "title", "description", "image", "site", "icon"]);
  });

  it("falls back: blank og:title to the title element, no site name to the host, no icon to /favicon.ico", () => {
    const meta = parseLinkMeta(
      head(`<meta property="og:title" content="   "><TITLE lang="en">\n  Real\n  title </title >`),
      "https://www.example.com:8080/x",
    );
    expect(meta.title).toBe("Real title");
    expect(meta.description).toBeNull();
    expect(meta.image).toBeNull();
    expect(meta.site).toBe("example.com");
    expect(meta.icon).toBe("https://www.example.com:8080/favicon.ico");
  });

  it("keeps the first of repeated keys, and takes only the first image key present", () => {
    const meta = parseLinkMeta(
      head(`
        <meta property="og:description" content="first">
        <meta property="og:description" content="second">
        <meta name="twitter:description" content="tw">
        <meta property="og:image" content="data:image/png;base64,AAAA">
        <meta name="twitter:image" content="https://img.example/t.png">`),
      PAGE,
    );
    expect(meta.description).toBe("first");
    expect(meta.image).toBeNull();
  });

  it("picks the largest icon: apple-touch-icon without sizes counts 180, sizes any beats all, ties keep the first", () => {
    const icons = (links: string) => parseLinkMeta(head(links), PAGE).icon;
    const small = `<link rel="icon" href="/16.png" sizes="16x16"><link rel="shortcut icon" href="/32.png" sizes="32x32">`;
    expect(icons(small)).toBe("https://www.example.com/32.png");
    expect(icons(small + `<link rel="apple-touch-icon" href="/touch.png">`)).toBe("https://www.example.com/touch.png");
    expect(icons(`<link rel="icon" href="/any.svg" sizes="ANY">` + small + `<link rel="apple-touch-icon" href="/t.png">`)).toBe(
      "https://www.example.com/any.svg",
    );
    expect(icons(`<link rel="icon" href="/a.png"><link rel="icon" href="/b.png">`)).toBe("https://www.example.com/a.png");
    expect(icons(`<link rel="mask-icon" href="/mask.svg">`)).toBe("https://www.example.com/favicon.ico");
    expect(icons(`<link rel="icon" href="javascript:alert(1)" sizes="512x512"><link rel="icon" href="/ok.png">`)).toBe(
      "https://www.example.com/ok.png",
    );
    expect(icons(`<link rel="icon" href="/multi.png" sizes="16x16 48x48 abc">` + small)).toBe("https://www.example.com/multi.png");
  });

  it("treats hostile values as text and reads tags whose quoted values hold '>'", () => {
    const meta = parseLinkMeta(
      head(`
        <meta property="og:title" content="<script>alert(1)</script>">
        <meta name="description" content='<img src=x onerror=alert(1)>'>
        <meta property="og:site_name" content="a > b">`),
      PAGE,
    );
    expect(meta.title).toBe("<script>alert(1)</script>");
    expect(meta.description).toBe("<img src=x onerror=alert(1)>");
    expect(meta.site).toBe("a > b");
  });

  it("does not read meta tags of the body, nor meta-like tag names", () => {
    const meta = parseLinkMeta(`<head><metadata property="og:title" content="no"><title>t</title></HEAD  ><meta property="og:title" content="body">`, PAGE);
    expect(meta.title).toBe("t");
  });

  it("reads a head without a closing tag and attributes without quotes or with odd spacing", () => {
    const meta = parseLinkMeta(`<meta property = og:title content=Bare><meta name="x" disabled content = 'y'>`, PAGE);
    expect(meta.title).toBe("Bare");
  });

  it("throws for a final address that is not one", () => {
    expect(() => parseLinkMeta("<title>x</title>", "not an address")).toThrow();
  });

  it("reads hostile heads (unclosed quotes, endless names, title openers without an end) like the plain patterns", () => {
    // Speed on such heads is measured by bench/link-head.bench.mjs; here only the answers.
    const tail = `<meta property="og:title" content="Kept"><link rel=icon href=/k.png>`;
    const shapes = [
      '<meta "'.repeat(2001) + tail,
      '<meta "'.repeat(2000) + tail,
      tail + '<meta "'.repeat(2000),
      "<meta " + "a".repeat(20000) + ">" + tail,
      "<meta a='".repeat(2001) + tail,
    ];
    const plainTags = /<(meta|link)\b((?:[^>"']|"[^"]*"|'[^']*')*)>/gi;
    for (const html of shapes) {
      const expected = [...html.matchAll(plainTags)].map((m) => [m[1].toLowerCase(), [...readAttributes(m[2])]]);
      expect(scanHeadTags(html).map((t) => [t.name, [...t.attrs]])).toEqual(expected);
    }
    expect(parseLinkMeta(tail + '<meta "'.repeat(2000), PAGE)).toMatchObject({ title: "Kept", icon: "https://www.example.com/k.png" });
    expect(parseLinkMeta("<title".repeat(2000), PAGE).title).toBeNull();
    expect(parseLinkMeta("<title>x" + "<title".repeat(2000), PAGE).title).toBeNull();
    expect(parseLinkMeta("<title>x" + "<title".repeat(2000) + "</title>", PAGE).title).toBe(("x" + "<title".repeat(2000)).slice(0, 200));
  });
});

describe("scanHeadTags", () => {
  it("keeps the first attribute of a name and lower-cases names", () => {
    const [tag] = scanHeadTags(`<meta NAME="a" name="b" Content="c">`);
    expect(tag.name).toBe("meta");
    expect([...tag.attrs]).toEqual([
      ["name", "a"],
      ["content", "c"],
    ]);
  });

  it("skips a tag broken by an unclosed quote and goes on with the next start", () => {
    const tags = scanHeadTags(`<meta content="broken><meta name="description" content="ok">`);
    expect(tags.map((t) => t.attrs.get("content"))).toEqual(["ok"]);
    expect(scanHeadTags(`<meta a='x><link rel="icon" href="/i.png">`).map((t) => t.name)).toEqual(["link"]);
  });

  it("finds exactly the tags the plain regular expression finds", () => {
    const reference = (text: string) =>
      [...text.matchAll(/<(meta|link)\b((?:[^>"']|"[^"]*"|'[^']*')*)>/gi)].map((m) => [m[1].toLowerCase(), m[2]]);
    const pieces = ["<meta", "<LINK", "<metax", " ", "a", "=", '"', "'", ">", "x=\"1\"", "<"];
    fc.assert(
      fc.property(fc.array(fc.constantFrom(...pieces), { maxLength: 24 }), (parts) => {
        const text = parts.join("");
        const ours = scanHeadTags(text).map((t) => [t.name, [...t.attrs]]);
        const theirs = reference(text).map(([name, attrs]) => [name, [...readAttributes(attrs)]]);
        expect(ours).toEqual(theirs);
      }),
      { numRuns: 3000 },
    );
  });

  it("reads attributes like the plain regular expression, whatever precedes a name", () => {
    const plain = /([^\s"'=/>]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>"']+))/g;
    const reference = (text: string) => {
      const map = new Map<string, string>();
      for (const m of text.matchAll(plain)) if (!map.has(m[1].toLowerCase())) map.set(m[1].toLowerCase(), m[2] ?? m[3] ?? m[4]);
      return [...map];
    };
    const pieces = ["a", "B", " ", "=", '"', "'", "/", "\t", "x=y"];
    fc.assert(
      fc.property(fc.array(fc.constantFrom(...pieces), { maxLength: 20 }), (parts) => {
        const text = parts.join("");
        expect([...readAttributes(text)]).toEqual(reference(text));
      }),
      { numRuns: 3000 },
    );
  });
});

describe("isFramable", () => {
  it.each([
    [null, null, true],
    [null, "default-src 'self'; frame-ancestors *", true],
    ["DENY", "frame-ancestors *", true],
    [null, "frame-ancestors 'self'", false],
    [null, "FRAME-ANCESTORS 'self' https://a.example", false],
    [null, "frame-ancestors *, frame-ancestors 'none'", false],
    ["ALLOW-FROM https://a.example", null, true],
    ["sameorigin", null, false],
    ["SAMEORIGIN", "default-src *", false],
    ["DENY, SAMEORIGIN", null, false],
    ["undeniable", null, true],
  ])("x-frame-options %j, policy %j → %j", (frameOptions, policy, expected) => {
    expect(isFramable(frameOptions, policy)).toBe(expected);
  });
});

describe("bareUrl and linkHost", () => {
  it.each([
    ["<https://example.com/a?b=c>", "https://example.com/a?b=c"],
    ["  http://example.com  ", "http://example.com"],
    ["HTTPS://example.com", null],
    ["https://example.com and more", null],
    ["mailto:a@example.com", null],
    ["https://", null],
  ])("bareUrl(%j) → %j", (text, expected) => {
    expect(bareUrl(text)).toBe(expected);
  });

  it.each([
    ["https://www.example.com:8443/x", "example.com:8443"],
    ["https://docs.example.com/", "docs.example.com"],
    ["not an address", "not an address"],
  ])("linkHost(%j) → %j", (url, expected) => {
    expect(linkHost(url)).toBe(expected);
  });
});
