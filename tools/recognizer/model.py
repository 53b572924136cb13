"""The doodle recognizer network: a compact CNN over the 32x32 recognition input.

The exported graph takes the game's tensor as it is, (1, 32, 32, 1) NHWC with whole-number values
0-255 (ink high), and does the scaling itself, so the game feeds the network without any
preprocessing of its own. It returns one logit per class.
"""
import torch
from torch import nn


def conv_bn(cin, cout, k=3, stride=1, groups=1):
    return nn.Sequential(
        nn.Conv2d(cin, cout, k, stride=stride, padding=k // 2, groups=groups, bias=False),
        nn.BatchNorm2d(cout),
        nn.ReLU(inplace=True),
    )


class DoodleNet(nn.Module):
    """A plain stack of convolutions and poolings ending in global average pooling and one
    linear layer. `layers` is a list of ("conv", out_channels, kernel) and ("pool",) entries."""

    def __init__(self, classes, layers, dropout=0.2):
        super().__init__()
        mods = []
        cin = 1
        for layer in layers:
            if layer[0] == "conv":
                _, cout, k = layer
                mods.append(conv_bn(cin, cout, k))
                cin = cout
            elif layer[0] == "sep":
                # Depthwise 3x3 then pointwise: most of a plain convolution's reach for a
                # fraction of its multiply-adds.
                _, cout = layer
                mods.append(conv_bn(cin, cin, 3, groups=cin))
                mods.append(conv_bn(cin, cout, 1))
                cin = cout
            elif layer[0] == "sepdown":
                # The depthwise step strided: halves the image for a ninth of a full
                # convolution's multiply-adds.
                _, cout = layer
                mods.append(conv_bn(cin, cin, 3, stride=2, groups=cin))
                mods.append(conv_bn(cin, cout, 1))
                cin = cout
            elif layer[0] == "down":
                # A 3x3 convolution of stride 2: halves the image as a max-pool would, in the
                # same pass that computes features (no extra pass over the activations).
                _, cout = layer
                mods.append(conv_bn(cin, cout, 3, stride=2))
                cin = cout
            elif layer[0] == "pool":
                mods.append(nn.MaxPool2d(2))
            else:
                raise ValueError(f"unknown layer {layer!r}")
        self.features = nn.Sequential(*mods)
        self.pool = nn.AdaptiveAvgPool2d(1)
        self.dropout = nn.Dropout(dropout)
        self.head = nn.Linear(cin, classes)

    def forward(self, x):
        # Game layout in, NCHW inside; 0-255 ink values to a zero-centred unit range.
        x = x.permute(0, 3, 1, 2) * (1.0 / 127.5) - 1.0
        x = self.features(x)
        x = torch.flatten(self.pool(x), 1)
        return self.head(self.dropout(x))


def _c(cout, k=3):
    return ("conv", cout, k)


def _s(cout):
    return ("sep", cout)


def _d(cout):
    return ("down", cout)


def _sd(cout):
    return ("sepdown", cout)


_P = ("pool",)

# Named architectures, so that a model card and a re-run agree on what was trained. The limits:
# 10 million multiply-adds, a 2 MB file, and no slower than ONNX Runtime on the same file.
ARCHITECTURES = {
    "c4": [_c(16), _P, _c(32), _P, _c(64), _P, _c(128), _c(256, 1)],
    "c5": [_c(16), _P, _c(32), _P, _c(64), _c(64), _P, _c(128), _c(256, 1)],
    "c6": [_c(24), _P, _c(32), _P, _c(64), _c(96), _P, _c(128), _c(256, 1)],
    "c3": [_c(16), _P, _c(24), _P, _c(48), _P, _c(96), _c(192, 1)],
    # c3 with strided convolutions in place of the max-pools: the same multiply-adds.
    "s3": [_c(16), _d(24), _d(48), _d(96), _c(192, 1)],
    # s3 widened only in the strided and 1x1 layers, where XNNPACK keeps up with ONNX Runtime.
    "s5": [_c(16), _d(40), _d(80), _d(160), _c(320, 1)],
    "s7": [_c(24), _d(48), _d(96), _d(160), _c(384, 1)],
    "s6p": [_c(16), _d(40), _c(40, 1), _d(80), _c(80, 1), _d(160), _c(320, 1)],
    # A strided stack for the larger budget (9 million multiply-adds).
    "s9": [_c(16), _d(32), _d(64), _c(64), _d(128), _c(128), _c(256, 1)],
    # Depthwise-separable, strided: more layers and channels in the same budget.
    "m9": [_c(32), _sd(64), _s(64), _sd(128), _s(128), _s(128), _sd(256), _s(256), _c(384, 1)],
}


def build(name, classes):
    return DoodleNet(classes, ARCHITECTURES[name])


def macs(model):
    """Multiply-accumulates of one inference (convolutions and the head)."""
    total = 0
    hooks = []

    def conv_hook(m, inp, out):
        nonlocal total
        total += out.numel() * (m.in_channels // m.groups) * m.kernel_size[0] * m.kernel_size[1]

    def lin_hook(m, inp, out):
        nonlocal total
        total += m.in_features * m.out_features

    for m in model.modules():
        if isinstance(m, nn.Conv2d):
            hooks.append(m.register_forward_hook(conv_hook))
        elif isinstance(m, nn.Linear):
            hooks.append(m.register_forward_hook(lin_hook))
    was_training = model.training
    model.eval()
    with torch.no_grad():
        model(torch.zeros(1, 32, 32, 1))
    model.train(was_training)
    for h in hooks:
        h.remove()
    return total
