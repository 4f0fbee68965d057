import fc from "fast-check";
import { expect, test } from "vitest";
import { RangeMin } from "./range-min";

test("the least value of any stretch is the least a look at each value finds", () => {
  fc.assert(
    fc.property(fc.array(fc.integer({ min: -5, max: 0x7fffffff }), { maxLength: 40 }), fc.nat(45), fc.nat(45), (values, a, b) => {
      const [from, to] = a <= b ? [a, b] : [b, a];
      const stretch = values.slice(from, to);
      expect(new RangeMin(values).min(from, to)).toBe(stretch.length === 0 ? 0x7fffffff : Math.min(...stretch));
    }),
    { numRuns: 3000 },
  );
});
