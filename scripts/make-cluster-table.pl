#!/usr/bin/perl
# Writes deps/servicetext/src/cluster_ranges.cpp: how each code point takes part in the
# grapheme clusters of a text (the Grapheme_Cluster_Break property and
# Extended_Pictographic of Unicode's text segmentation), from the Unicode data of this
# Perl. A code point that is drawn as nothing (Default_Ignorable_Code_Point or a format
# character, general category Cf) counts as Extend, the zero width joiner and the
# prepended concatenation marks aside, since they join a cluster by rules of their own:
# such characters take the marks after them along onto the character before. The
# Hangul syllables (LV and LVT) stand as one range, told apart by their place in it.
#
#     perl scripts/make-cluster-table.pl > deps/servicetext/src/cluster_ranges.cpp
use strict;
use warnings;
use Unicode::UCD qw(prop_invmap prop_invlist);

my %names = (
    'CR' => 'CR', 'LF' => 'LF', 'Control' => 'Control', 'Extend' => 'Extend', 'ZWJ' => 'Zwj',
    'Regional_Indicator' => 'RegionalIndicator', 'Prepend' => 'Prepend', 'SpacingMark' => 'SpacingMark',
    'L' => 'L', 'V' => 'V', 'T' => 'T', 'LV' => 'Lv', 'LVT' => 'Lvt', 'ExtPict_XX' => 'Pictographic',
);

my @class = ('Other') x 0x110000;
my ($list, $map) = prop_invmap('GCB');
for my $i (0 .. $#$list) {
    my $name = $map->[$i];
    next if $name eq 'Other';
    die "unknown cluster break value $name\n" unless exists $names{$name};
    my $end = $i < $#$list ? $list->[$i + 1] - 1 : 0x10FFFF;
    $class[$_] = $names{$name} for $list->[$i] .. $end;
}

sub each_in {
    my ($property, $code) = @_;
    my @ranges = prop_invlist($property);
    for (my $i = 0; $i < @ranges; $i += 2) {
        my $end = $i + 1 < @ranges ? $ranges[$i + 1] - 1 : 0x10FFFF;
        $code->($_) for $ranges[$i] .. $end;
    }
}

my $invisible = sub {
    my ($cp) = @_;
    $class[$cp] = 'Extend' unless $class[$cp] eq 'Zwj' || $class[$cp] eq 'Prepend';
};
each_in('Default_Ignorable_Code_Point', $invisible);
each_in('General_Category=Cf', $invisible);

$class[$_] = 'HangulSyllable' for 0xAC00 .. 0xD7A3;
my @ranges;
for my $cp (0 .. 0x10FFFF) {
    next if $class[$cp] eq 'Other';
    if (@ranges && $ranges[-1][1] == $cp - 1 && $ranges[-1][2] eq $class[$cp]) {
        $ranges[-1][1] = $cp;
    } else {
        push @ranges, [$cp, $cp, $class[$cp]];
    }
}

print "// Made by scripts/make-cluster-table.pl from Unicode ", Unicode::UCD::UnicodeVersion(), ": do not edit.\n";
print "#include \"cluster_ranges.h\"\n\n#include <iterator>\n\nnamespace servicetext::detail {\n\n";
print "const ClusterRange kClusterRanges[] = {\n";
for (my $i = 0; $i < @ranges; $i += 2) {
    my $last = $i + 1 < $#ranges ? $i + 1 : $#ranges;
    my @line = map { sprintf("{0x%04X, 0x%04X, Cluster::%s},", @$_) } @ranges[$i .. $last];
    print "    ", join(" ", @line), "\n";
}
print "};\n\nconst std::size_t kClusterRangeCount = std::size(kClusterRanges);\n\n";
print "} // namespace servicetext::detail\n";
