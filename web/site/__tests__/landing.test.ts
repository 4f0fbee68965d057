import { describe, expect, it } from "vitest";
import { faqItems, jsonForScript, landingJsonLd, toolMarks } from "../landing-content";

describe("landing page data", () => {
  it("the question record repeats the eight questions and answers word for word", () => {
    const [app, faq] = landingJsonLd() as [Record<string, unknown>, { mainEntity: { name: string; acceptedAnswer: { text: string } }[] }];
    expect(app["@type"]).toBe("SoftwareApplication");
    expect(faq.mainEntity.map((q) => [q.name, q.acceptedAnswer.text])).toEqual(faqItems.map((q) => [q.question, q.answer]));
    expect(faq.mainEntity).toHaveLength(8);
  });

  it("script JSON cannot close its element early", () => {
    const text = jsonForScript({ answer: "</script><script>alert(1)</script>" });
    expect(text).not.toContain("<");
    expect(JSON.parse(text)).toEqual({ answer: "</script><script>alert(1)</script>" });
  });

  it("ten marks, each with its own image", () => {
    expect(new Set(toolMarks.map((m) => m.file)).size).toBe(10);
  });
});
