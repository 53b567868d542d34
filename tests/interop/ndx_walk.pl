#!/usr/bin/perl
# Interchange check of NDX files with the XBase::Index reader of the Perl
# xBase modules.
#
#   ndx_walk.pl gen N KEYS_FILE
#       writes N records "text<TAB>number" (record n on line n), made from a
#       fixed-seed generator: texts of 1 to 10 letters with many repeats,
#       numbers negative, zero and positive with repeats.
#   ndx_walk.pl check DIR KEYS_FILE
#       walks every file that ndx_interop_writer made in DIR and compares the
#       keys and record numbers, in order, with the list sorted here.
use strict;
use warnings;
use XBase::Index;

my $mode = shift @ARGV // '';
if ($mode eq 'gen') {
    my ($n, $file) = @ARGV;
    my $seed = 20261224;
    my $rand = sub { $seed = ($seed * 1103515245 + 12345) % 2147483648; return $seed >> 8; };
    open my $out, '>', $file or die "$file: $!";
    for my $i (1 .. $n) {
        my $len = 1 + $rand->() % 10;
        my $text = join '', map { chr(ord('A') + $rand->() % 6) } 1 .. $len;
        my $number = ($rand->() % 2001 - 1000) / 4;
        print $out "$text\t$number\n";
    }
    close $out;
    exit 0;
}
die "usage: ndx_walk.pl gen N FILE | check DIR FILE\n" unless $mode eq 'check';
my ($dir, $file) = @ARGV;

my @rows;
open my $in, '<', $file or die "$file: $!";
while (my $line = <$in>) {
    chomp $line;
    my ($text, $number) = split /\t/, $line;
    push @rows, [ $text, $number ];
}
close $in;

my $failures = 0;
my $checks = 0;

sub walk {
    my ($name) = @_;
    my $ix = XBase::Index->new("$dir/$name") or die "$name: " . XBase::Index->errstr;
    $ix->prepare_select;
    my @got;
    while (my ($key, $rec) = $ix->fetch) { push @got, [ $key, $rec ]; }
    return @got;
}

sub compare {
    my ($name, $numeric, $got, $want) = @_;
    ++$checks;
    my $n = @$want;
    if (@$got != $n) {
        print "not ok $name: ", scalar(@$got), " keys, expected $n\n";
        ++$failures;
        return;
    }
    for my $i (0 .. $n - 1) {
        my ($gk, $gr) = @{ $got->[$i] };
        my ($wk, $wr) = @{ $want->[$i] };
        my $same = $numeric ? ($gk == $wk) : ($gk eq $wk);
        if (!$same || $gr != $wr) {
            my $show = $gk; $show =~ s/\0/\\0/g;
            print "not ok $name: entry $i is ($show, $gr), expected ($wk, $wr)\n";
            ++$failures;
            return;
        }
    }
    print "ok $name: $n keys\n";
}

# Character keys: the text padded with zero bytes to the key length of 10,
# ordered bytewise; equal keys by record number.
my @text = map { [ substr($rows[$_][0] . ("\0" x 10), 0, 10), $_ + 1 ] } 0 .. $#rows;
my @text_sorted = sort { $a->[0] cmp $b->[0] || $a->[1] <=> $b->[1] } @text;
my @kept = grep { $_->[1] % 5 != 0 } @text_sorted;
my @thin = grep { $_->[1] % 10 == 0 } @text_sorted;
my %seen;
my @unique = grep { !$seen{ $_->[0] }++ } @text_sorted;
my @num_sorted = sort { $a->[0] <=> $b->[0] || $a->[1] <=> $b->[1] }
    map { [ $rows[$_][1], $_ + 1 ] } 0 .. $#rows;

compare('INS.NDX', 0, [ walk('INS.NDX') ], \@kept);
compare('THIN.NDX', 0, [ walk('THIN.NDX') ], \@thin);
compare('BULK.NDX', 0, [ walk('BULK.NDX') ], \@text_sorted);
compare('UNIQ.NDX', 0, [ walk('UNIQ.NDX') ], \@unique);
compare('NUMI.NDX', 1, [ walk('NUMI.NDX') ], \@num_sorted);
compare('NUMB.NDX', 1, [ walk('NUMB.NDX') ], \@num_sorted);

# The indexes of the table: the field's text padded with blanks to 10, every
# seventh record's text with "Z" in front (cut to 10).  The changed keys all
# begin with "Z" and were changed in record order, so the maintained index
# also holds equal keys by record number.
my @table = map {
    my $t = ($_ + 1) % 7 == 0 ? substr('Z' . $rows[$_][0], 0, 10) : $rows[$_][0];
    [ sprintf('%-10s', $t), $_ + 1 ]
} 0 .. $#rows;
my @table_sorted = sort { $a->[0] cmp $b->[0] || $a->[1] <=> $b->[1] } @table;
compare('MAINT.NDX', 0, [ walk('MAINT.NDX') ], \@table_sorted);
compare('AREA.NDX', 0, [ walk('AREA.NDX') ], \@table_sorted);

my $passed = $checks - $failures;
print "$passed passed, $failures failed\n";
exit($failures ? 1 : 0);
