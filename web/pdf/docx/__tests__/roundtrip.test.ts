import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { strFromU8, unzipSync } from "fflate";
import { buildDocx } from "@/pdf/docx";

const PANDOC = "/usr/bin/pandoc";

const SOURCE = `# Field notes

Some **bold** words, a [link](https://example.com/a?b=1&c=2) and a note[^n].

- first item
  - nested item
- second item

1. step one
2. step two

> [!TIP]
> Keep the lid on.

| Fruit | Count |
|-------|------:|
| pear  | 3     |

\`\`\`
print("hi")
\`\`\`

[^n]: Footnote body.
`;

function words(text: string): string[] {
  return text.toLowerCase().match(/[a-z]+/g) ?? [];
}

describe.skipIf(!existsSync(PANDOC))("a document another reader opens", () => {
  it("keeps every word of the source", async () => {
    const bytes = await buildDocx(SOURCE, { title: "Field notes", paper: "letter", image: () => null, diagram: () => null });
    const dir = mkdtempSync(join(tmpdir(), "docx-"));
    try {
      const file = join(dir, "out.docx");
      writeFileSync(file, bytes);
      const plain = execFileSync(PANDOC, ["-f", "docx", "-t", "plain", file], { encoding: "utf8" });
      const got = new Set(words(plain));
      const expected = words(SOURCE.replace(/\[\^n\]:?|https:\/\/\S+\)|\[!TIP\]/g, " "));
      expect(expected.filter((w) => !got.has(w))).toEqual([]);
      expect(plain).toContain("Footnote body.");
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("escapes the link address in the relationships", async () => {
    const bytes = await buildDocx('[x](https://example.com/?a=1&b="2")', { title: "t", paper: "a4", image: () => null, diagram: () => null });
    const rels = strFromU8(unzipSync(bytes)["word/_rels/document.xml.rels"]);
    expect(rels).toMatch(/Target="https:\/\/example\.com\/\?a=1&amp;b=%222%22"/);
  });
});
