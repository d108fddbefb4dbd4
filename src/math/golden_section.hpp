#pragma once
// Golden-section search for the least of a function over an interval, for
// values that carry more than the number minimised (a foot found from the
// one beside it) and for stops of the caller's own.

namespace tavrilon {

// An inner point of the search and its value.
template <class V>
struct GoldenPoint {
    double x;
    V value;
};

// The better of the two inner points left when go_on(k, a, b, x1, x2) fails
// before step k (k = 0, 1, ...), [a, b] being the bracket and x1 <= x2 its
// inner points. A new inner point x is valued next(x, value at the other inner
// point), the first next(x1, start); the lower score(value) wins, x1 on a tie.
template <class V, class Next, class Score, class GoOn>
GoldenPoint<V> golden_section(double a, double b, const V& start, Next&& next, Score&& score, GoOn&& go_on) {
    constexpr double R = 0.6180339887498949;  // (sqrt 5 - 1) / 2
    double x1 = b - R * (b - a);
    double x2 = a + R * (b - a);
    V f1 = next(x1, start);
    V f2 = next(x2, f1);
    for (int k = 0; go_on(k, a, b, x1, x2); ++k) {
        if (score(f1) <= score(f2)) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - R * (b - a);
            f1 = next(x1, f2);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + R * (b - a);
            f2 = next(x2, f1);
        }
    }
    return score(f1) <= score(f2) ? GoldenPoint<V>{x1, f1} : GoldenPoint<V>{x2, f2};
}

}  // namespace tavrilon
