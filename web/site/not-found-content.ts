// The not-found page's words.
export const notFoundText = {
  kicker: "404",
  heading: "This page is not here.",
  lede: "The address may be mistyped, or the page has moved.",
  back: { href: "/", label: "Back to the home page" },
} as const;
