"""An independent dense view of B-spline least squares for the fitting tests:
knots spread over the parameters and the observation matrix by the Cox-de
Boor recursion."""
import numpy as np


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


def design_matrix(flat, degree, t):
    """A[i][j] = N_j(t_i); the end of the domain belongs to the last non-empty
    span."""
    t = np.asarray(t)
    last = max(i for i in range(len(flat) - 1) if flat[i] < flat[i + 1])
    basis = np.zeros((len(t), len(flat) - 1))
    for i in range(len(flat) - 1):
        basis[:, i] = (flat[i] <= t) & (t < flat[i + 1])
    basis[t == flat[-1], last] = 1.0
    for d in range(1, degree + 1):
        nxt = np.zeros((len(t), len(flat) - 1 - d))
        for i in range(len(flat) - 1 - d):
            left, right = flat[i + d] - flat[i], flat[i + d + 1] - flat[i + 1]
            if left > 0:
                nxt[:, i] += (t - flat[i]) / left * basis[:, i]
            if right > 0:
                nxt[:, i] += (flat[i + d + 1] - t) / right * basis[:, i + 1]
        basis = nxt
    return basis
