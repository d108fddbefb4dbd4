"""An independent dense view of B-spline least squares for the fitting tests:
knots spread over the parameters and the observation matrix A[i][j] = N_j(t_i)
of the tests' own Cox-de Boor evaluator."""
from de_boor_oracle import basis_matrix as design_matrix  # noqa: F401 (the observation matrix)


def approximation_knots(t, poles, degree):
    """Clamped flat knots whose interior knot j interpolates the parameters at
    index j·(m - 1)/(n - p)."""
    m, d = len(t), (len(t) - 1) / (poles - degree)
    knots = [0.0] * (degree + 1)
    for j in range(1, poles - degree):
        x = j * d
        i = int(x)
        knots.append(t[m - 1] if i + 1 >= m else (x - i) * t[i + 1] + (1 - (x - i)) * t[i])
    return knots + [1.0] * (degree + 1)
