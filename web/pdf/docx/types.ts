// What the Word builder is given: the title, the paper and two callbacks that
// turn an image address or a diagram's Mermaid text into a PNG picture.

export type DocxPaper = "a4" | "letter";

/** A PNG picture and the size it is shown at, in CSS pixels. */
export interface DocxImage {
  data: Uint8Array;
  type: "png";
  width: number;
  height: number;
}

export type DocxPicture = (source: string) => Promise<DocxImage | null | undefined> | DocxImage | null | undefined;

export interface DocxOptions {
  title: string;
  paper: DocxPaper;
  image: DocxPicture;
  diagram: DocxPicture;
}
