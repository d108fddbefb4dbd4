"""An independent dense view of B-spline least squares for the fitting tests:
the parameters as the library forms them from the points, knots spread over
the parameters, the observation matrix A[i][j] = N_j(t_i) of the tests' own
Cox-de Boor evaluator, and the least-squares conditions a fit must meet."""
import math

import numpy as np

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


def evenly_averaged_knots(t, poles, degree):
    """Clamped flat knots averaged, degree at a time, over the parameters at
    the indices k·(m - 1)/(n - 1) rounded to the nearest (halves up)."""
    m = len(t)
    chosen = [t[(2 * k * (m - 1) + poles - 1) // (2 * (poles - 1))] for k in range(poles)]
    inner = [sum(chosen[j:j + degree]) / degree for j in range(1, poles - degree)]
    return [0.0] * (degree + 1) + inner + [1.0] * (degree + 1)


def library_parameters(points, mode):
    """The parameters as the library forms them: running sums times the
    reciprocal of the total."""
    steps = [a.distance(b) for a, b in zip(points, points[1:])]
    if mode == "centripetal":
        steps = [math.sqrt(s) for s in steps]
    t, s = [], 0.0
    for step in steps:
        s += step
        t.append(s)
    r = 1.0 / s
    return [0.0] + [x * r for x in t[:-1]] + [1.0]


def shared_parameters(lines, mode):
    """Parameters shared by lines of points: the mean of the normalised
    cumulative (square roots of) chord lengths over the lines longer than 1e-7."""
    length = len(lines[0])
    mean = [0.0] * length
    used = 0
    for line in lines:
        steps = [math.sqrt((a.x - b.x) ** 2 + (a.y - b.y) ** 2 + (a.z - b.z) ** 2) for a, b in zip(line, line[1:])]
        if sum(steps) <= 1e-7:
            continue
        used += 1
        run = [0.0]
        for c in steps:
            run.append(run[-1] + (math.sqrt(c) if mode == "centripetal" else c))
        mean = [m + r / run[-1] for m, r in zip(mean, run)]
    return [m / used for m in mean]


def grid_parameters(points, mode):
    """The u parameters (shared by the columns) and v parameters (shared by
    the rows) of a grid of points."""
    columns = [list(col) for col in zip(*points)]
    return shared_parameters(columns, mode), shared_parameters(points, mode)


def flat_knots_of(knots, multiplicities):
    return [k for k, m in zip(knots, multiplicities) for _ in range(m)]


def as_array(points):
    return np.array([[q.x, q.y, q.z] for q in points])


def assert_least_squares(curve, points, mode):
    """The residual is orthogonal to every basis function (the normal
    equations hold), and as small as an SVD solve of the same dense system
    leaves it, up to the accuracy of the normal equations where they serve."""
    a = design_matrix(flat_knots_of(curve.knots(), curve.multiplicities()), curve.degree(),
                      library_parameters(points, mode))
    b = as_array(points)
    x = as_array(curve.poles())
    assert a.shape[1] == len(x)
    reference, *_ = np.linalg.lstsq(a, b, rcond=1e-300)
    size = np.abs(b).max() * math.sqrt(len(points))
    ours, best = np.linalg.norm(a @ x - b), np.linalg.norm(a @ reference - b)
    assert np.abs(a.T @ (a @ x - b)).max() <= 1e-12 * size * (1 + np.abs(x).max() / np.abs(b).max())
    assert ours <= best * (1 + 1e-6) + 1e-5 * size


def separable_least_squares(grid, u_flat, u_degree, v_flat, v_degree, mode):
    """The poles of a surface fit on the given knots: every row of points
    fitted along v, then every column of those row poles along u, each by an
    SVD solve."""
    us, vs = grid_parameters(grid, mode)
    a_u = design_matrix(u_flat, u_degree, us)
    a_v = design_matrix(v_flat, v_degree, vs)
    data = np.array([[[q.x, q.y, q.z] for q in row] for row in grid])
    row_poles = np.stack([np.linalg.lstsq(a_v, row, rcond=1e-300)[0] for row in data])
    return np.stack([np.linalg.lstsq(a_u, row_poles[:, j], rcond=1e-300)[0] for j in range(a_v.shape[1])], axis=1)
