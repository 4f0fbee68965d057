// Block texts that have an editor of their own.

/** A details element: head, summary text, summary close, body, details close. */
export const detailsPattern =
  /^(<details[^>]*>\s*<summary[^>]*>)([^\n]*?)(<\/summary>[ \t]*\n?)([\s\S]*?)(\n?[ \t]*<\/details>)[ \t]*$/i;

/** A paragraph that is one image: description, address (angle brackets dropped), title. */
export const imagePattern = /^!\[([^\]]*)\]\(\s*<?([^)\s>]*)>?(?:\s+"([^"]*)")?\s*\)$/;

/** A task item line; the box character is the second group. */
export const taskLinePattern = /^(\s*(?:[-*+]|\d+[.)])\s+\[)([ xX])(\])/;
